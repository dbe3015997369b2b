// Importing this module registers every worksheet function of the folder:
// one import per module.
import './matematica.js';
import './condicionais.js';
import './agregados.js';
import './estatistica.js';
import './logica.js';
import './informacao.js';
import './texto.js';
import './data-hora.js';
import './pesquisa.js';
import './financeira.js';
