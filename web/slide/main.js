import { iniciarPagina } from '../shared/paginaInicial.js';
import './texto.css';
import './renderizador.css';

iniciarPagina('ppt', 'slide');
