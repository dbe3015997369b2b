import { iniciarPagina } from '../shared/paginaInicial.js';

iniciarPagina('word', 'zevud');
