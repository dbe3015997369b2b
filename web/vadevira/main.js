const app = document.getElementById('app');
app.textContent = 'Corvalindo Vadevira';
