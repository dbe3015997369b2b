import { iniciarPagina } from '../shared/paginaInicial.js';
import './texto.css';

iniciarPagina('ppt', 'slide');
