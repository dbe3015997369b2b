// Importing this module registers every worksheet function of the folder.
import './logica.js';
import './informacao.js';
import './texto.js';
import './data-hora.js';
import './pesquisa.js';
import './financeira.js';
