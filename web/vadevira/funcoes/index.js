// Registers every worksheet function of this folder: importing this module
// once fills the function registry. One import per module.
import './matematica.js';
import './condicionais.js';
import './agregados.js';
import './estatistica.js';
