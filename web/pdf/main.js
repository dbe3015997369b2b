import { iniciarPagina } from '../shared/paginaInicial.js';

iniciarPagina('pdf', 'pdf');
