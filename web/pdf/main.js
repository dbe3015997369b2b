import { iniciarPagina } from '../shared/paginaInicial.js';
import { instalarIconesPdf } from './icones.js';

instalarIconesPdf();
iniciarPagina('pdf', 'pdf');
