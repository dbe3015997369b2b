const app = document.getElementById('app');
app.textContent = 'Corvalindo PDF e Selarium';
