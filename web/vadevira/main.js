import { iniciarPagina } from '../shared/paginaInicial.js';

iniciarPagina('excel', 'vadevira');
