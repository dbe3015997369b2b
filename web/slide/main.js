import { iniciarPagina } from '../shared/paginaInicial.js';
import { instalarIconesSlide } from './icones.js';
import './texto.css';
import './renderizador.css';

instalarIconesSlide();
iniciarPagina('ppt', 'slide');
