import { iniciarPagina } from '../shared/paginaInicial.js';

iniciarPagina('ppt', 'slide');
