// The function catalogue: one line per function, «EN=PT|C|arguments|description»
// (English name, Portuguese name, category letter, argument names separated by
// "; " with optional ones in brackets, and a one-sentence description). The
// first 230 lines are the functions the engine implements; the rest serve
// translation only and are pruned from what the user is offered.

/** The catalogue lines, in the order the catalogue lists them. */
export const CATALOGUE_LINES = Object.freeze(`
ABS=ABS|M|núm|Retorna o valor absoluto de um número
ACOS=ACOS|M|núm|Retorna o arco cosseno de um número, em radianos, no intervalo de 0 a pi
ACOSH=ACOSH|M|núm|Retorna o cosseno hiperbólico inverso de um número
ACOT=ACOT|M|núm|Retorna o arco cotangente de um número, em radianos, no intervalo de 0 a pi
ACOTH=ACOTH|M|núm|Retorna a cotangente hiperbólica inversa de um número
ARABIC=ARÁBICO|M|texto|Converte um algarismo romano em arábico
ASIN=ASEN|M|núm|Retorna o arco seno de um número, em radianos, no intervalo de -pi/2 a pi/2
ASINH=ASENH|M|núm|Retorna o seno hiperbólico inverso de um número
ATAN=ATAN|M|núm|Retorna o arco tangente de um número, em radianos, no intervalo de -pi/2 a pi/2
ATAN2=ATAN2|M|núm_x; núm_y|Retorna o arco tangente das coordenadas x e y especificadas, em radianos
ATANH=ATANH|M|núm|Retorna a tangente hiperbólica inversa de um número
CEILING=TETO|M|núm; significância|Arredonda para cima até o múltiplo de significância mais próximo
CEILING.MATH=TETO.MAT|M|núm; [significância]; [modo]|Arredonda um número para cima até o inteiro ou o múltiplo de significância mais próximo
CEILING.PRECISE=TETO.PRECISO|M|núm; [significância]|Arredonda um número para cima, qualquer que seja o sinal, até o múltiplo de significância mais próximo
COMBIN=COMBIN|M|núm; núm_escolhido|Retorna o número de combinações de um dado número de itens
COS=COS|M|núm|Retorna o cosseno de um ângulo
COSH=COSH|M|núm|Retorna o cosseno hiperbólico de um número
COT=COT|M|núm|Retorna a cotangente de um ângulo
COTH=COTH|M|núm|Retorna a cotangente hiperbólica de um número
CSC=COSEC|M|núm|Retorna a cossecante de um ângulo
CSCH=COSECH|M|núm|Retorna a cossecante hiperbólica de um ângulo
DEGREES=GRAUS|M|ângulo|Converte radianos em graus
EVEN=PAR|M|núm|Arredonda um número para cima até o inteiro par mais próximo
EXP=EXP|M|núm|Retorna e elevado à potência de um número
FACT=FATORIAL|M|núm|Retorna o fatorial de um número
FACTDOUBLE=FATDUPLO|M|núm|Retorna o fatorial duplo de um número
FLOOR=ARREDMULTB|M|núm; significância|Arredonda um número para baixo até o múltiplo de significância mais próximo
FLOOR.MATH=ARREDMULTB.MAT|M|núm; [significância]; [modo]|Arredonda um número para baixo até o inteiro ou o múltiplo de significância mais próximo
FLOOR.PRECISE=ARREDMULTB.PRECISO|M|núm; [significância]|Arredonda um número para baixo, qualquer que seja o sinal, até o múltiplo de significância mais próximo
GCD=MDC|M|núm1; [núm2]; ...|Retorna o máximo divisor comum
INT=INT|M|núm|Arredonda um número para baixo até o inteiro mais próximo
LCM=MMC|M|núm1; [núm2]; ...|Retorna o mínimo múltiplo comum
LN=LN|M|núm|Retorna o logaritmo natural de um número
LOG=LOG|M|núm; [base]|Retorna o logaritmo de um número na base especificada
LOG10=LOG10|M|núm|Retorna o logaritmo de base 10 de um número
MOD=MOD|M|núm; divisor|Retorna o resto da divisão de um número por um divisor
MROUND=MARRED|M|núm; múltiplo|Retorna um número arredondado para o múltiplo desejado
ODD=ÍMPAR|M|núm|Arredonda um número para cima até o inteiro ímpar mais próximo
PI=PI|M||Retorna o valor de pi com 15 dígitos
POWER=POTÊNCIA|M|núm; potência|Retorna o resultado de um número elevado a uma potência
PRODUCT=MULT|M|núm1; [núm2]; ...|Multiplica todos os números dados como argumentos
QUOTIENT=QUOCIENTE|M|numerador; denominador|Retorna a parte inteira de uma divisão
RADIANS=RADIANOS|M|ângulo|Converte graus em radianos
RAND=ALEATÓRIO|M||Retorna um número aleatório maior ou igual a 0 e menor que 1
RANDBETWEEN=ALEATÓRIOENTRE|M|inferior; superior|Retorna um número inteiro aleatório entre os números especificados
ROMAN=ROMANO|M|núm; [forma]|Converte um algarismo arábico em romano, como texto
ROUND=ARRED|M|núm; núm_dígitos|Arredonda um número até uma quantidade especificada de dígitos
ROUNDDOWN=ARREDONDAR.PARA.BAIXO|M|núm; núm_dígitos|Arredonda um número para baixo, em direção a zero
ROUNDUP=ARREDONDAR.PARA.CIMA|M|núm; núm_dígitos|Arredonda um número para cima, afastando-o de zero
SEC=SEC|M|núm|Retorna a secante de um ângulo
SECH=SECH|M|núm|Retorna a secante hiperbólica de um ângulo
SIGN=SINAL|M|núm|Retorna o sinal de um número: 1 se positivo, 0 se zero e -1 se negativo
SIN=SEN|M|núm|Retorna o seno de um ângulo
SINH=SENH|M|núm|Retorna o seno hiperbólico de um número
SQRT=RAIZ|M|núm|Retorna a raiz quadrada de um número
SQRTPI=RAIZPI|M|núm|Retorna a raiz quadrada de (núm * pi)
SUBTOTAL=SUBTOTAL|M|núm_função; ref1; [ref2]; ...|Retorna um subtotal em uma lista ou banco de dados
SUM=SOMA|M|núm1; [núm2]; ...|Soma todos os números de um intervalo de células
SUMIF=SOMASE|M|intervalo; critérios; [intervalo_soma]|Soma as células que atendem a um critério
SUMIFS=SOMASES|M|intervalo_soma; intervalo_critérios1; critérios1; [intervalo_critérios2; critérios2]; ...|Soma as células que atendem a um conjunto de critérios
SUMPRODUCT=SOMARPRODUTO|M|matriz1; [matriz2]; ...|Retorna a soma dos produtos de intervalos ou matrizes correspondentes
SUMSQ=SOMAQUAD|M|núm1; [núm2]; ...|Retorna a soma dos quadrados dos argumentos
TAN=TAN|M|núm|Retorna a tangente de um ângulo
TANH=TANH|M|núm|Retorna a tangente hiperbólica de um número
TRUNC=TRUNCAR|M|núm; [núm_dígitos]|Trunca um número, removendo a parte decimal ou as casas além das indicadas
AVEDEV=DESV.MÉDIO|E|núm1; [núm2]; ...|Retorna a média dos desvios absolutos dos dados em relação à sua média
AVERAGE=MÉDIA|E|núm1; [núm2]; ...|Retorna a média aritmética dos argumentos
AVERAGEA=MÉDIAA|E|valor1; [valor2]; ...|Retorna a média aritmética dos argumentos, contando texto como 0 e valores lógicos como 1 ou 0
AVERAGEIF=MÉDIASE|E|intervalo; critérios; [intervalo_média]|Retorna a média das células que atendem a um critério
AVERAGEIFS=MÉDIASES|E|intervalo_média; intervalo_critérios1; critérios1; [intervalo_critérios2; critérios2]; ...|Retorna a média das células que atendem a um conjunto de critérios
CORREL=CORREL|E|matriz1; matriz2|Retorna o coeficiente de correlação entre dois conjuntos de dados
COUNT=CONT.NÚM|E|valor1; [valor2]; ...|Conta quantas células de um intervalo contêm números
COUNTA=CONT.VALORES|E|valor1; [valor2]; ...|Conta quantas células de um intervalo não estão vazias
COUNTBLANK=CONTAR.VAZIO|E|intervalo|Conta as células vazias de um intervalo
COUNTIF=CONT.SE|E|intervalo; critérios|Conta as células de um intervalo que atendem a um critério
COUNTIFS=CONT.SES|E|intervalo_critérios1; critérios1; [intervalo_critérios2; critérios2]; ...|Conta as células que atendem a um conjunto de critérios
DEVSQ=DESVQ|E|núm1; [núm2]; ...|Retorna a soma dos quadrados dos desvios em relação à média
GEOMEAN=MÉDIA.GEOMÉTRICA|E|núm1; [núm2]; ...|Retorna a média geométrica de números positivos
HARMEAN=MÉDIA.HARMÔNICA|E|núm1; [núm2]; ...|Retorna a média harmônica de números positivos
LARGE=MAIOR|E|matriz; k|Retorna o k-ésimo maior valor de um conjunto de dados
MAX=MÁXIMO|E|núm1; [núm2]; ...|Retorna o maior valor de um conjunto de argumentos
MAXA=MÁXIMOA|E|valor1; [valor2]; ...|Retorna o maior valor de um conjunto, contando texto e valores lógicos
MAXIFS=MÁXIMOSES|E|intervalo_máximo; intervalo_critérios1; critérios1; [intervalo_critérios2; critérios2]; ...|Retorna o maior valor entre as células que atendem a um conjunto de critérios
MEDIAN=MED|E|núm1; [núm2]; ...|Retorna a mediana dos números indicados
MIN=MÍNIMO|E|núm1; [núm2]; ...|Retorna o menor valor de um conjunto de argumentos
MINA=MÍNIMOA|E|valor1; [valor2]; ...|Retorna o menor valor de um conjunto, contando texto e valores lógicos
MINIFS=MÍNIMOSES|E|intervalo_mínimo; intervalo_critérios1; critérios1; [intervalo_critérios2; critérios2]; ...|Retorna o menor valor entre as células que atendem a um conjunto de critérios
MODE=MODO|E|núm1; [núm2]; ...|Retorna o valor que ocorre com mais frequência em um conjunto de dados
MODE.SNGL=MODO.ÚNICO|E|núm1; [núm2]; ...|Retorna o valor que ocorre com mais frequência em um conjunto de dados
PERCENTILE=PERCENTIL|E|matriz; k|Retorna o k-ésimo percentil dos valores de um intervalo
PERCENTILE.EXC=PERCENTIL.EXC|E|matriz; k|Retorna o k-ésimo percentil dos valores de um intervalo, com k entre 0 e 1 exclusivos
PERCENTILE.INC=PERCENTIL.INC|E|matriz; k|Retorna o k-ésimo percentil dos valores de um intervalo, com k entre 0 e 1 inclusivos
QUARTILE=QUARTIL|E|matriz; quarto|Retorna o quartil de um conjunto de dados
QUARTILE.EXC=QUARTIL.EXC|E|matriz; quarto|Retorna o quartil de um conjunto de dados, com base em valores de percentil entre 0 e 1 exclusivos
QUARTILE.INC=QUARTIL.INC|E|matriz; quarto|Retorna o quartil de um conjunto de dados, com base em valores de percentil entre 0 e 1 inclusivos
RANK=ORDEM|E|núm; ref; [ordem]|Retorna a posição de um número em uma lista de números
RANK.AVG=ORDEM.MÉD|E|núm; ref; [ordem]|Retorna a posição de um número em uma lista; valores iguais recebem a posição média
RANK.EQ=ORDEM.EQ|E|núm; ref; [ordem]|Retorna a posição de um número em uma lista; valores iguais recebem a posição mais alta
RSQ=RQUAD|E|val_conhecidos_y; val_conhecidos_x|Retorna o quadrado do coeficiente de correlação de Pearson
SLOPE=INCLINAÇÃO|E|val_conhecidos_y; val_conhecidos_x|Retorna a inclinação da reta de regressão linear
SMALL=MENOR|E|matriz; k|Retorna o k-ésimo menor valor de um conjunto de dados
STDEV=DESVPAD|E|núm1; [núm2]; ...|Estima o desvio padrão a partir de uma amostra
STDEV.P=DESVPAD.P|E|núm1; [núm2]; ...|Calcula o desvio padrão a partir da população inteira
STDEV.S=DESVPAD.A|E|núm1; [núm2]; ...|Estima o desvio padrão a partir de uma amostra
STDEVP=DESVPADP|E|núm1; [núm2]; ...|Calcula o desvio padrão a partir da população inteira
VAR=VAR|E|núm1; [núm2]; ...|Estima a variância a partir de uma amostra
VAR.P=VAR.P|E|núm1; [núm2]; ...|Calcula a variância a partir da população inteira
VAR.S=VAR.A|E|núm1; [núm2]; ...|Estima a variância a partir de uma amostra
VARP=VARP|E|núm1; [núm2]; ...|Calcula a variância a partir da população inteira
INTERCEPT=INTERCEPÇÃO|E|val_conhecidos_y; val_conhecidos_x|Retorna o ponto em que a reta de regressão linear cruza o eixo y
FORECAST=PREVISÃO|E|x; val_conhecidos_y; val_conhecidos_x|Calcula um valor futuro ao longo de uma tendência linear
FORECAST.LINEAR=PREVISÃO.LINEAR|E|x; val_conhecidos_y; val_conhecidos_x|Calcula um valor futuro ao longo de uma tendência linear
AND=E|L|lógico1; [lógico2]; ...|Retorna VERDADEIRO se todos os argumentos forem verdadeiros
FALSE=FALSO|L||Retorna o valor lógico FALSO
IF=SE|L|teste_lógico; [valor_se_verdadeiro]; [valor_se_falso]|Retorna um valor se a condição for verdadeira e outro se for falsa
IFERROR=SEERRO|L|valor; valor_se_erro|Retorna valor_se_erro se a expressão for um erro e, caso contrário, o valor da expressão
IFNA=SEND|L|valor; valor_se_nd|Retorna o valor indicado se a expressão resultar em #N/D e, caso contrário, o valor da expressão
IFS=SES|L|teste_lógico1; valor_se_verdadeiro1; [teste_lógico2; valor_se_verdadeiro2]; ...|Verifica condições e retorna o valor da primeira que for verdadeira
NOT=NÃO|L|lógico|Inverte o valor lógico do argumento
OR=OU|L|lógico1; [lógico2]; ...|Retorna VERDADEIRO se algum argumento for verdadeiro
SWITCH=PARÂMETRO|L|expressão; valor1; resultado1; [padrão_ou_valor2; resultado2]; ...|Compara uma expressão a uma lista de valores e retorna o resultado do primeiro igual
TRUE=VERDADEIRO|L||Retorna o valor lógico VERDADEIRO
XOR=XOU|L|lógico1; [lógico2]; ...|Retorna o OU exclusivo lógico de todos os argumentos
CHAR=CARACT|T|núm|Retorna o caractere especificado pelo número do código
CLEAN=TIRAR|T|texto|Remove do texto todos os caracteres não imprimíveis
CODE=CÓDIGO|T|texto|Retorna o código numérico do primeiro caractere de um texto
CONCAT=CONCAT|T|texto1; [texto2]; ...|Junta uma lista ou um intervalo de textos
CONCATENATE=CONCATENAR|T|texto1; [texto2]; ...|Junta vários textos em um só
EXACT=EXATO|T|texto1; texto2|Verifica se dois textos são exatamente iguais, diferenciando maiúsculas de minúsculas
FIND=PROCURAR|T|texto_procurado; no_texto; [núm_inicial]|Retorna a posição inicial de um texto dentro de outro, diferenciando maiúsculas de minúsculas
LEFT=ESQUERDA|T|texto; [núm_caract]|Retorna os primeiros caracteres de um texto
LEN=NÚM.CARACT|T|texto|Retorna o número de caracteres de um texto
LOWER=MINÚSCULA|T|texto|Converte um texto em letras minúsculas
MID=EXT.TEXTO|T|texto; núm_inicial; núm_caract|Retorna os caracteres do meio de um texto, a partir de uma posição e com um comprimento
PROPER=PRI.MAIÚSCULA|T|texto|Põe em maiúscula a primeira letra de cada palavra de um texto
REPLACE=MUDAR|T|texto_antigo; núm_inicial; núm_caract; novo_texto|Substitui parte de um texto, a partir de uma posição, por outro texto
REPT=REPT|T|texto; número_vezes|Repete um texto um dado número de vezes
RIGHT=DIREITA|T|texto; [núm_caract]|Retorna os últimos caracteres de um texto
SEARCH=LOCALIZAR|T|texto_procurado; no_texto; [núm_inicial]|Retorna a posição inicial de um texto dentro de outro, sem diferenciar maiúsculas de minúsculas
SUBSTITUTE=SUBSTITUIR|T|texto; texto_antigo; novo_texto; [núm_da_ocorrência]|Substitui um texto antigo por um novo dentro de um texto
T=T|T|valor|Retorna o texto referido pelo valor, ou um texto vazio se não for texto
TEXT=TEXTO|T|valor; formato_texto|Converte um valor em texto com um formato de número
TEXTAFTER=TEXTODEPOIS|T|texto; delimitador; [núm_instância]; [modo_corresp]; [corresp_final]; [se_não_encontrado]|Retorna o texto que vem depois de um delimitador
TEXTBEFORE=TEXTOANTES|T|texto; delimitador; [núm_instância]; [modo_corresp]; [corresp_final]; [se_não_encontrado]|Retorna o texto que vem antes de um delimitador
TEXTJOIN=UNIRTEXTO|T|delimitador; ignorar_vazio; texto1; [texto2]; ...|Junta textos de uma lista ou intervalo, separados por um delimitador
TRIM=ARRUMAR|T|texto|Remove os espaços de um texto, exceto os espaços simples entre palavras
UNICHAR=UNICAR|T|núm|Retorna o caractere Unicode referido pelo valor numérico
UNICODE=UNICODE|T|texto|Retorna o número Unicode do primeiro caractere de um texto
UPPER=MAIÚSCULA|T|texto|Converte um texto em letras maiúsculas
VALUE=VALOR|T|texto|Converte em número um texto que representa um número
FIXED=DEF.NÚM.DEC|T|núm; [decimais]; [sem_separador_milhar]|Arredonda um número e o retorna como texto, com ou sem separador de milhar
DATE=DATA|D|ano; mês; dia|Retorna o número de série de uma data
DATEDIF=DATADIF|D|data_inicial; data_final; unidade|Calcula o número de dias, meses ou anos entre duas datas
DATEVALUE=DATA.VALOR|D|texto_data|Converte uma data escrita como texto em número de série
DAY=DIA|D|núm_série|Retorna o dia do mês, de 1 a 31
DAYS=DIAS|D|data_final; data_inicial|Retorna o número de dias entre duas datas
DAYS360=DIAS360|D|data_inicial; data_final; [método]|Retorna o número de dias entre duas datas com base em um ano de 360 dias
EDATE=DATAM|D|data_inicial; meses|Retorna a data que fica o número indicado de meses antes ou depois da data inicial
EOMONTH=FIMMÊS|D|data_inicial; meses|Retorna o último dia do mês que fica o número indicado de meses antes ou depois da data inicial
HOUR=HORA|D|núm_série|Retorna a hora, de 0 a 23
ISOWEEKNUM=NÚMSEMANAISO|D|data|Retorna o número da semana ISO do ano para uma data
MINUTE=MINUTO|D|núm_série|Retorna o minuto, de 0 a 59
MONTH=MÊS|D|núm_série|Retorna o mês, de 1 (janeiro) a 12 (dezembro)
NETWORKDAYS=DIATRABALHOTOTAL|D|data_inicial; data_final; [feriados]|Retorna o número de dias úteis inteiros entre duas datas
NETWORKDAYS.INTL=DIATRABALHOTOTAL.INTL|D|data_inicial; data_final; [fim_de_semana]; [feriados]|Retorna o número de dias úteis inteiros entre duas datas, com fins de semana escolhidos
NOW=AGORA|D||Retorna a data e a hora atuais
SECOND=SEGUNDO|D|núm_série|Retorna o segundo, de 0 a 59
TIME=TEMPO|D|hora; minuto; segundo|Retorna o número de série de um horário
TIMEVALUE=VALOR.TEMPO|D|texto_hora|Converte um horário escrito como texto em número de série
TODAY=HOJE|D||Retorna a data de hoje
WEEKDAY=DIA.DA.SEMANA|D|núm_série; [retornar_tipo]|Retorna o dia da semana de uma data, de 1 a 7
WEEKNUM=NÚMSEMANA|D|núm_série; [retornar_tipo]|Retorna o número da semana do ano
WORKDAY=DIATRABALHO|D|data_inicial; dias; [feriados]|Retorna a data que fica o número indicado de dias úteis antes ou depois da data inicial
WORKDAY.INTL=DIATRABALHO.INTL|D|data_inicial; dias; [fim_de_semana]; [feriados]|Retorna a data que fica o número indicado de dias úteis antes ou depois da data inicial, com fins de semana escolhidos
YEAR=ANO|D|núm_série|Retorna o ano de uma data, de 1900 a 9999
YEARFRAC=FRAÇÃOANO|D|data_inicial; data_final; [base]|Retorna a fração do ano que corresponde ao número de dias entre duas datas
ADDRESS=ENDEREÇO|P|núm_lin; núm_col; [núm_abs]; [a1]; [texto_planilha]|Retorna uma referência de célula como texto, dados os números da linha e da coluna
CHOOSE=ESCOLHER|P|núm_índice; valor1; [valor2]; ...|Escolhe um valor de uma lista pelo número do índice
COLUMN=COL|P|[ref]|Retorna o número da coluna de uma referência
COLUMNS=COLS|P|matriz|Retorna o número de colunas de uma matriz ou referência
HLOOKUP=PROCH|P|valor_procurado; matriz_tabela; núm_índice_lin; [procurar_intervalo]|Procura um valor na primeira linha de uma tabela e retorna o valor da mesma coluna em outra linha
HYPERLINK=HIPERLINK|P|local_vínculo; [nome_amigável]|Cria um atalho que abre um documento ou endereço
INDEX=ÍNDICE|P|matriz; núm_linha; [núm_coluna]|Retorna o valor ou a referência da célula na interseção de uma linha e uma coluna
LOOKUP=PROC|P|valor_procurado; vetor_proc; [vetor_result]|Procura um valor em uma linha ou coluna e retorna o valor na mesma posição de outra
MATCH=CORRESP|P|valor_procurado; matriz_procurada; [tipo_correspondência]|Retorna a posição relativa de um item que corresponde a um valor
OFFSET=DESLOC|P|ref; lins; cols; [altura]; [largura]|Retorna uma referência deslocada de outra por um número de linhas e colunas
ROW=LIN|P|[ref]|Retorna o número da linha de uma referência
ROWS=LINS|P|matriz|Retorna o número de linhas de uma matriz ou referência
TRANSPOSE=TRANSPOR|P|matriz|Converte um intervalo vertical em horizontal e vice-versa
VLOOKUP=PROCV|P|valor_procurado; matriz_tabela; núm_índice_coluna; [procurar_intervalo]|Procura um valor na primeira coluna de uma tabela e retorna o valor da mesma linha em outra coluna
INDIRECT=INDIRETO|P|texto_ref; [a1]|Retorna a referência indicada por um texto
XMATCH=CORRESPX|P|valor_procurado; matriz_pesquisa; [modo_correspondência]; [modo_pesquisa]|Retorna a posição relativa de um item em uma matriz ou intervalo
XLOOKUP=PROCX|P|valor_procurado; matriz_pesquisa; matriz_retorno; [se_não_encontrado]; [modo_correspondência]; [modo_pesquisa]|Procura um valor em um intervalo e retorna o item correspondente de outro
CUMIPMT=PGTOJURACUM|F|taxa; nper; vp; início_período; final_período; tipo_pgto|Retorna os juros acumulados pagos entre dois períodos
CUMPRINC=PGTOCAPACUM|F|taxa; nper; vp; início_período; final_período; tipo_pgto|Retorna o capital acumulado pago em um empréstimo entre dois períodos
DDB=BDD|F|custo; recuperação; vida_útil; período; [fator]|Retorna a depreciação de um ativo em um período pelo método do saldo decrescente duplo
EFFECT=EFETIVA|F|taxa_nominal; núm_por_ano|Retorna a taxa de juros anual efetiva
FV=VF|F|taxa; nper; pgto; [vp]; [tipo]|Retorna o valor futuro de um investimento
IPMT=IPGTO|F|taxa; per; nper; vp; [vf]; [tipo]|Retorna os juros pagos em um dado período de um investimento
IRR=TIR|F|valores; [estimativa]|Retorna a taxa interna de retorno de uma série de fluxos de caixa
ISPMT=ÉPGTO|F|taxa; per; nper; vp|Retorna os juros pagos em um dado período de um empréstimo com amortização constante
MIRR=MTIR|F|valores; taxa_financ; taxa_reinvest|Retorna a taxa interna de retorno modificada de uma série de fluxos de caixa
NOMINAL=NOMINAL|F|taxa_efetiva; núm_por_ano|Retorna a taxa de juros nominal anual
NPER=NPER|F|taxa; pgto; vp; [vf]; [tipo]|Retorna o número de períodos de um investimento
NPV=VPL|F|taxa; valor1; [valor2]; ...|Retorna o valor presente líquido de uma série de fluxos de caixa a uma taxa de desconto
PMT=PGTO|F|taxa; nper; vp; [vf]; [tipo]|Calcula o pagamento de um empréstimo com pagamentos e taxa de juros constantes
PPMT=PPGTO|F|taxa; per; nper; vp; [vf]; [tipo]|Retorna o pagamento de capital em um dado período de um investimento
PV=VP|F|taxa; nper; pgto; [vf]; [tipo]|Retorna o valor presente de um investimento
RATE=TAXA|F|nper; pgto; vp; [vf]; [tipo]; [estimativa]|Retorna a taxa de juros por período de um empréstimo ou investimento
SLN=DPD|F|custo; recuperação; vida_útil|Retorna a depreciação linear de um ativo em um período
SYD=SDA|F|custo; recuperação; vida_útil; per|Retorna a depreciação de um ativo em um período pelo método da soma dos anos
XIRR=XTIR|F|valores; datas; [estimativa]|Retorna a taxa interna de retorno de fluxos de caixa não periódicos
XNPV=XVPL|F|taxa; valores; datas|Retorna o valor presente líquido de fluxos de caixa não periódicos
ISBLANK=ÉCÉL.VAZIA|I|valor|Verifica se uma referência é de uma célula vazia
ISERR=ÉERROS|I|valor|Verifica se um valor é um erro diferente de #N/D
ISERROR=ÉERRO|I|valor|Verifica se um valor é um erro
ISEVEN=ÉPAR|I|núm|Retorna VERDADEIRO se o número for par
ISFORMULA=ÉFÓRMULA|I|ref|Verifica se uma referência é de uma célula com fórmula
ISLOGICAL=ÉLÓGICO|I|valor|Verifica se um valor é lógico (VERDADEIRO ou FALSO)
ISNA=É.NÃO.DISP|I|valor|Verifica se um valor é o erro #N/D
ISNONTEXT=É.NÃO.TEXTO|I|valor|Verifica se um valor não é texto
ISNUMBER=ÉNÚM|I|valor|Verifica se um valor é um número
ISODD=ÉIMPAR|I|núm|Retorna VERDADEIRO se o número for ímpar
ISREF=ÉREF|I|valor|Verifica se um valor é uma referência
ISTEXT=ÉTEXTO|I|valor|Verifica se um valor é texto
N=N|I|valor|Converte um valor em número
NA=NÃO.DISP|I||Retorna o erro #N/D (valor não disponível)
SHEET=PLAN|I|[valor]|Retorna o número da planilha indicada
SHEETS=PLANS|I|[ref]|Retorna o número de planilhas de uma referência
TYPE=TIPO|I|valor|Retorna um número que indica o tipo de dado de um valor
BASE=BASE|M|núm; base; [comprimento_mín]|Converte um número em texto na base indicada
COMBINA=COMBINA|M|núm; núm_escolhido|Retorna o número de combinações, com repetições, de um dado número de itens
DECIMAL=DECIMAL|M|texto; base|Converte em número decimal um texto escrito em uma dada base
ISO.CEILING=ISO.TETO|M|núm; [significância]|Arredonda um número para cima até o inteiro ou o múltiplo de significância mais próximo
MMULT=MATRIZ.MULT|M|matriz1; matriz2|Retorna o produto de duas matrizes
MULTINOMIAL=MULTINOMIAL|M|núm1; [núm2]; ...|Retorna o multinômio de um conjunto de números
SEQUENCE=SEQUÊNCIA|M|linhas; [colunas]; [início]; [passo]|Gera uma lista de números em sequência
SERIESSUM=SOMASEQÜÊNCIA|M|x; n; m; coeficientes|Retorna a soma de uma série de potências
SUMX2MY2=SOMAX2DY2|M|matriz_x; matriz_y|Soma as diferenças dos quadrados dos valores correspondentes de duas matrizes
SUMX2PY2=SOMAX2SY2|M|matriz_x; matriz_y|Soma as somas dos quadrados dos valores correspondentes de duas matrizes
SUMXMY2=SOMAXMY2|M|matriz_x; matriz_y|Soma os quadrados das diferenças dos valores correspondentes de duas matrizes
BETA.DIST=DIST.BETA|E|x; alfa; beta; cumulativo; [A]; [B]|Retorna a função de distribuição beta
BETA.INV=INV.BETA|E|probabilidade; alfa; beta; [A]; [B]|Retorna o inverso da função de distribuição beta acumulada
BETADIST=DISTBETA|E|x; alfa; beta; [A]; [B]|Retorna a função de distribuição beta acumulada
BETAINV=BETA.ACUM.INV|E|probabilidade; alfa; beta; [A]; [B]|Retorna o inverso da função de distribuição beta acumulada
BINOM.DIST=DISTR.BINOM|E|núm_s; tentativas; probabilidade_s; cumulativo|Retorna a probabilidade da distribuição binomial
BINOM.INV=INV.BINOM|E|tentativas; probabilidade_s; alfa|Retorna o menor valor cuja distribuição binomial acumulada é maior ou igual a um critério
BINOMDIST=DISTRBINOM|E|núm_s; tentativas; probabilidade_s; cumulativo|Retorna a probabilidade da distribuição binomial
CHIDIST=DIST.QUI|E|x; graus_liberdade|Retorna a probabilidade unicaudal da distribuição qui-quadrado
CHIINV=INV.QUI|E|probabilidade; graus_liberdade|Retorna o inverso da probabilidade unicaudal da distribuição qui-quadrado
CHISQ.DIST=DIST.QUIQUA|E|x; graus_liberdade; cumulativo|Retorna a distribuição qui-quadrado
CHISQ.DIST.RT=DIST.QUIQUA.CD|E|x; graus_liberdade|Retorna a probabilidade de cauda direita da distribuição qui-quadrado
CHISQ.INV=INV.QUIQUA|E|probabilidade; graus_liberdade|Retorna o inverso da probabilidade de cauda esquerda da distribuição qui-quadrado
CHISQ.INV.RT=INV.QUIQUA.CD|E|probabilidade; graus_liberdade|Retorna o inverso da probabilidade de cauda direita da distribuição qui-quadrado
CHISQ.TEST=TESTE.QUIQUA|E|intervalo_real; intervalo_esperado|Retorna o teste de independência qui-quadrado
CHITEST=TESTE.QUI|E|intervalo_real; intervalo_esperado|Retorna o teste de independência qui-quadrado
CONFIDENCE=INT.CONFIANÇA|E|alfa; desv_padrão; tamanho|Retorna o intervalo de confiança da média de uma população, pela distribuição normal
CONFIDENCE.NORM=INT.CONFIANÇA.NORM|E|alfa; desv_padrão; tamanho|Retorna o intervalo de confiança da média de uma população, pela distribuição normal
CONFIDENCE.T=INT.CONFIANÇA.T|E|alfa; desv_padrão; tamanho|Retorna o intervalo de confiança da média de uma população, pela distribuição t de Student
COVAR=COVAR|E|matriz1; matriz2|Retorna a covariância, a média dos produtos dos desvios de cada par de pontos
COVARIANCE.P=COVARIAÇÃO.P|E|matriz1; matriz2|Retorna a covariância da população
COVARIANCE.S=COVARIAÇÃO.S|E|matriz1; matriz2|Retorna a covariância da amostra
CRITBINOM=CRIT.BINOM|E|tentativas; probabilidade_s; alfa|Retorna o menor valor cuja distribuição binomial acumulada é maior ou igual a um critério
EXPON.DIST=DISTR.EXPON|E|x; lambda; cumulativo|Retorna a distribuição exponencial
EXPONDIST=DISTEXPON|E|x; lambda; cumulativo|Retorna a distribuição exponencial
F.DIST=DIST.F|E|x; graus_liberdade1; graus_liberdade2; cumulativo|Retorna a distribuição de probabilidade F
F.DIST.RT=DIST.F.CD|E|x; graus_liberdade1; graus_liberdade2|Retorna a distribuição de probabilidade F de cauda direita
F.INV=INV.F|E|probabilidade; graus_liberdade1; graus_liberdade2|Retorna o inverso da distribuição de probabilidade F de cauda esquerda
F.INV.RT=INV.F.CD|E|probabilidade; graus_liberdade1; graus_liberdade2|Retorna o inverso da distribuição de probabilidade F de cauda direita
F.TEST=TESTE.F|E|matriz1; matriz2|Retorna o resultado de um teste F
FDIST=DISTF|E|x; graus_liberdade1; graus_liberdade2|Retorna a distribuição de probabilidade F
FINV=INVF|E|probabilidade; graus_liberdade1; graus_liberdade2|Retorna o inverso da distribuição de probabilidade F
FISHER=FISHER|E|x|Retorna a transformação de Fisher
FISHERINV=FISHERINV|E|y|Retorna o inverso da transformação de Fisher
FTEST=TESTEF|E|matriz1; matriz2|Retorna o resultado de um teste F
GAMMA=GAMA|E|x|Retorna o valor da função gama
GAMMA.DIST=DIST.GAMA|E|x; alfa; beta; cumulativo|Retorna a distribuição gama
GAMMA.INV=INV.GAMA|E|probabilidade; alfa; beta|Retorna o inverso da distribuição gama acumulada
GAMMADIST=DISTGAMA|E|x; alfa; beta; cumulativo|Retorna a distribuição gama
GAMMAINV=INVGAMA|E|probabilidade; alfa; beta|Retorna o inverso da distribuição gama acumulada
GAMMALN=LNGAMA|E|x|Retorna o logaritmo natural da função gama
GAMMALN.PRECISE=LNGAMA.PRECISO|E|x|Retorna o logaritmo natural da função gama
GAUSS=GAUSS|E|x|Retorna 0,5 a menos que a distribuição normal padrão acumulada
HYPGEOM.DIST=DIST.HIPERGEOM.N|E|exemplo_s; exemplo_núm; população_s; núm_população; cumulativo|Retorna a distribuição hipergeométrica
HYPGEOMDIST=DIST.HIPERGEOM|E|exemplo_s; exemplo_núm; população_s; núm_população|Retorna a distribuição hipergeométrica
LOGINV=INVLOG|E|probabilidade; média; desv_padrão|Retorna o inverso da distribuição lognormal acumulada
LOGNORM.DIST=DIST.LOGNORMAL.N|E|x; média; desv_padrão; cumulativo|Retorna a distribuição lognormal
LOGNORM.INV=INV.LOGNORMAL|E|probabilidade; média; desv_padrão|Retorna o inverso da distribuição lognormal acumulada
LOGNORMDIST=DIST.LOGNORMAL|E|x; média; desv_padrão|Retorna a distribuição lognormal acumulada
NEGBINOM.DIST=DIST.BIN.NEG.N|E|núm_f; núm_s; probabilidade_s; cumulativo|Retorna a distribuição binomial negativa
NEGBINOMDIST=DIST.BIN.NEG|E|núm_f; núm_s; probabilidade_s|Retorna a distribuição binomial negativa
NORM.DIST=DIST.NORM.N|E|x; média; desv_padrão; cumulativo|Retorna a distribuição normal para a média e o desvio padrão indicados
NORM.INV=INV.NORM.N|E|probabilidade; média; desv_padrão|Retorna o inverso da distribuição normal acumulada
NORM.S.DIST=DIST.NORMP.N|E|z; cumulativo|Retorna a distribuição normal padrão
NORM.S.INV=INV.NORMP.N|E|probabilidade|Retorna o inverso da distribuição normal padrão acumulada
NORMDIST=DIST.NORM|E|x; média; desv_padrão; cumulativo|Retorna a distribuição normal para a média e o desvio padrão indicados
NORMINV=INV.NORM|E|probabilidade; média; desv_padrão|Retorna o inverso da distribuição normal acumulada
NORMSDIST=DIST.NORMP|E|z|Retorna a distribuição normal padrão acumulada
NORMSINV=INV.NORMP|E|probabilidade|Retorna o inverso da distribuição normal padrão acumulada
PEARSON=PEARSON|E|matriz1; matriz2|Retorna o coeficiente de correlação de Pearson
PHI=PHI|E|x|Retorna o valor da função de densidade da distribuição normal padrão
POISSON=POISSON|E|x; média; cumulativo|Retorna a distribuição de Poisson
POISSON.DIST=DIST.POISSON|E|x; média; cumulativo|Retorna a distribuição de Poisson
SKEW=DISTORÇÃO|E|núm1; [núm2]; ...|Retorna a assimetria de uma distribuição
SKEW.P=DISTORÇÃO.P|E|núm1; [núm2]; ...|Retorna a assimetria de uma distribuição com base na população
STANDARDIZE=PADRONIZAR|E|x; média; desv_padrão|Retorna um valor normalizado
STDEVA=DESVPADA|E|valor1; [valor2]; ...|Estima o desvio padrão a partir de uma amostra, contando texto e valores lógicos
STDEVPA=DESVPADPA|E|valor1; [valor2]; ...|Calcula o desvio padrão da população inteira, contando texto e valores lógicos
STEYX=EPADYX|E|val_conhecidos_y; val_conhecidos_x|Retorna o erro padrão do valor de y previsto para cada x da regressão
T.DIST=DIST.T|E|x; graus_liberdade; cumulativo|Retorna a distribuição t de Student de cauda esquerda
T.DIST.2T=DIST.T.BC|E|x; graus_liberdade|Retorna a distribuição t de Student bicaudal
T.DIST.RT=DIST.T.CD|E|x; graus_liberdade|Retorna a distribuição t de Student de cauda direita
T.INV=INV.T|E|probabilidade; graus_liberdade|Retorna o inverso de cauda esquerda da distribuição t de Student
T.INV.2T=INV.T.BC|E|probabilidade; graus_liberdade|Retorna o inverso bicaudal da distribuição t de Student
T.TEST=TESTE.T|E|matriz1; matriz2; caudas; tipo|Retorna a probabilidade associada a um teste t de Student
TDIST=DISTT|E|x; graus_liberdade; caudas|Retorna a distribuição t de Student
TINV=INVT|E|probabilidade; graus_liberdade|Retorna o inverso bicaudal da distribuição t de Student
TTEST=TESTET|E|matriz1; matriz2; caudas; tipo|Retorna a probabilidade associada a um teste t de Student
VARA=VARA|E|valor1; [valor2]; ...|Estima a variância a partir de uma amostra, contando texto e valores lógicos
VARPA=VARPA|E|valor1; [valor2]; ...|Calcula a variância da população inteira, contando texto e valores lógicos
WEIBULL=WEIBULL|E|x; alfa; beta; cumulativo|Retorna a distribuição de Weibull
WEIBULL.DIST=DIST.WEIBULL|E|x; alfa; beta; cumulativo|Retorna a distribuição de Weibull
Z.TEST=TESTE.Z|E|matriz; x; [sigma]|Retorna o valor-P unicaudal de um teste z
ZTEST=TESTEZ|E|matriz; x; [sigma]|Retorna o valor-P unicaudal de um teste z
FILTER=FILTRO|P|matriz; incluir; [se_vazia]|Filtra um intervalo de dados por critérios
FORMULATEXT=FÓRMULATEXTO|P|ref|Retorna a fórmula de uma referência como texto
HSTACK=EMPILHARH|P|matriz1; [matriz2]; ...|Junta matrizes lado a lado, em sequência horizontal
SORT=CLASSIFICAR|P|matriz; [índice_classificação]; [ordem_classificação]; [por_col]|Classifica o conteúdo de um intervalo ou matriz
UNIQUE=ÚNICO|P|matriz; [por_col]; [exatamente_uma_vez]|Retorna os valores únicos de um intervalo ou matriz
VSTACK=EMPILHARV|P|matriz1; [matriz2]; ...|Junta matrizes uma sob a outra, em sequência vertical
DB=BD|F|custo; recuperação; vida_útil; período; [mês]|Retorna a depreciação de um ativo em um período pelo método do saldo decrescente fixo
DOLLARDE=MOEDADEC|F|moeda_fracionária; fração|Converte um preço em moeda expresso como fração em número decimal
DOLLARFR=MOEDAFRA|F|moeda_decimal; fração|Converte um preço em moeda expresso como número decimal em fração
FVSCHEDULE=VFPLANO|F|capital; plano|Retorna o valor futuro de um capital após uma série de taxas de juros compostos
PDURATION=PDURAÇÃO|F|taxa; vp; vf|Retorna o número de períodos necessários para que um investimento atinja um valor
RRI=TAXAJUROSEQUIV|F|nper; vp; vf|Retorna a taxa de juros equivalente ao crescimento de um investimento
TBILLEQ=OTN|F|liquidação; vencimento; desconto|Retorna o rendimento equivalente a um título do Tesouro
TBILLPRICE=OTNVALOR|F|liquidação; vencimento; desconto|Retorna o preço por R$ 100 de valor nominal de um título do Tesouro
TBILLYIELD=OTNLUCRO|F|liquidação; vencimento; pr|Retorna o rendimento de um título do Tesouro
BESSELI=BESSELI|G|x; n|Retorna a função de Bessel modificada In(x)
BESSELJ=BESSELJ|G|x; n|Retorna a função de Bessel Jn(x)
BESSELK=BESSELK|G|x; n|Retorna a função de Bessel modificada Kn(x)
BESSELY=BESSELY|G|x; n|Retorna a função de Bessel Yn(x)
BIN2DEC=BINADEC|G|núm|Converte um número binário em decimal
BIN2HEX=BINAHEX|G|núm; [casas]|Converte um número binário em hexadecimal
BIN2OCT=BINAOCT|G|núm; [casas]|Converte um número binário em octal
BITAND=BITAND|G|núm1; núm2|Retorna o E bit a bit de dois números
BITLSHIFT=DESLOCESQBIT|G|núm; quantidade_deslocamento|Retorna um número deslocado à esquerda pelo número de bits indicado
BITOR=BITOR|G|núm1; núm2|Retorna o OU bit a bit de dois números
BITRSHIFT=DESLOCDIRBIT|G|núm; quantidade_deslocamento|Retorna um número deslocado à direita pelo número de bits indicado
BITXOR=BITXOR|G|núm1; núm2|Retorna o OU exclusivo bit a bit de dois números
COMPLEX=COMPLEXO|G|núm_real; i_núm; [sufixo]|Converte coeficientes reais e imaginários em um número complexo
DEC2BIN=DECABIN|G|núm; [casas]|Converte um número decimal em binário
DEC2HEX=DECAHEX|G|núm; [casas]|Converte um número decimal em hexadecimal
DEC2OCT=DECAOCT|G|núm; [casas]|Converte um número decimal em octal
DELTA=DELTA|G|núm1; [núm2]|Verifica se dois valores são iguais
ERF=FUNERRO|G|limite_inferior; [limite_superior]|Retorna a função de erro
ERFC=FUNERROCOMPL|G|x|Retorna a função de erro complementar
HEX2BIN=HEXABIN|G|núm; [casas]|Converte um número hexadecimal em binário
HEX2DEC=HEXADEC|G|núm|Converte um número hexadecimal em decimal
HEX2OCT=HEXAOCT|G|núm; [casas]|Converte um número hexadecimal em octal
IMABS=IMABS|G|inúm|Retorna o valor absoluto (módulo) de um número complexo
IMAGINARY=IMAGINÁRIO|G|inúm|Retorna o coeficiente imaginário de um número complexo
IMARGUMENT=IMARG|G|inúm|Retorna o argumento teta, um ângulo em radianos
IMCONJUGATE=IMCONJ|G|inúm|Retorna o conjugado complexo de um número complexo
IMCOS=IMCOS|G|inúm|Retorna o cosseno de um número complexo
IMCOSH=IMCOSH|G|inúm|Retorna o cosseno hiperbólico de um número complexo
IMCOT=IMCOT|G|inúm|Retorna a cotangente de um número complexo
IMCSC=IMCOSEC|G|inúm|Retorna a cossecante de um número complexo
IMCSCH=IMCOSECH|G|inúm|Retorna a cossecante hiperbólica de um número complexo
IMDIV=IMDIV|G|inúm1; inúm2|Retorna o quociente de dois números complexos
IMEXP=IMEXP|G|inúm|Retorna o exponencial de um número complexo
IMLN=IMLN|G|inúm|Retorna o logaritmo natural de um número complexo
IMLOG10=IMLOG10|G|inúm|Retorna o logaritmo de base 10 de um número complexo
IMLOG2=IMLOG2|G|inúm|Retorna o logaritmo de base 2 de um número complexo
IMPOWER=IMPOT|G|inúm; núm|Retorna um número complexo elevado a uma potência inteira
IMPRODUCT=IMPROD|G|inúm1; [inúm2]; ...|Retorna o produto de números complexos
IMREAL=IMREAL|G|inúm|Retorna o coeficiente real de um número complexo
IMSEC=IMSEC|G|inúm|Retorna a secante de um número complexo
IMSECH=IMSECH|G|inúm|Retorna a secante hiperbólica de um número complexo
IMSIN=IMSENO|G|inúm|Retorna o seno de um número complexo
IMSINH=IMSENH|G|inúm|Retorna o seno hiperbólico de um número complexo
IMSQRT=IMRAIZ|G|inúm|Retorna a raiz quadrada de um número complexo
IMSUB=IMSUBTR|G|inúm1; inúm2|Retorna a diferença entre dois números complexos
IMSUM=IMSOMA|G|inúm1; [inúm2]; ...|Retorna a soma de números complexos
IMTAN=IMTAN|G|inúm|Retorna a tangente de um número complexo
OCT2BIN=OCTABIN|G|núm; [casas]|Converte um número octal em binário
OCT2DEC=OCTADEC|G|núm|Converte um número octal em decimal
OCT2HEX=OCTAHEX|G|núm; [casas]|Converte um número octal em hexadecimal
DAVERAGE=BDMÉDIA|B|banco_dados; campo; critérios|Retorna a média das entradas selecionadas de um banco de dados
DCOUNT=BDCONTAR|B|banco_dados; campo; critérios|Conta as células com números nas entradas selecionadas de um banco de dados
DCOUNTA=BDCONTARA|B|banco_dados; campo; critérios|Conta as células não vazias nas entradas selecionadas de um banco de dados
DGET=BDEXTRAIR|B|banco_dados; campo; critérios|Extrai de um banco de dados o único registro que atende aos critérios
DMAX=BDMÁX|B|banco_dados; campo; critérios|Retorna o maior valor das entradas selecionadas de um banco de dados
DMIN=BDMÍN|B|banco_dados; campo; critérios|Retorna o menor valor das entradas selecionadas de um banco de dados
DPRODUCT=BDMULTIPL|B|banco_dados; campo; critérios|Multiplica os valores de um campo nas entradas selecionadas de um banco de dados
DSTDEV=BDEST|B|banco_dados; campo; critérios|Estima o desvio padrão a partir de uma amostra das entradas selecionadas de um banco de dados
DSTDEVP=BDDESVPA|B|banco_dados; campo; critérios|Calcula o desvio padrão da população inteira das entradas selecionadas de um banco de dados
DSUM=BDSOMA|B|banco_dados; campo; critérios|Soma os números de um campo nas entradas selecionadas de um banco de dados
DVAR=BDVAREST|B|banco_dados; campo; critérios|Estima a variância a partir de uma amostra das entradas selecionadas de um banco de dados
DVARP=BDVARP|B|banco_dados; campo; critérios|Calcula a variância da população inteira das entradas selecionadas de um banco de dados
`.trim().split('\n'));

/**
 * Further English and Portuguese names, «EN=PT», used in translation only;
 * a pair counts only where its English or its Portuguese name is not yet known.
 */
export const EXTRA_FUNCTION_NAMES = Object.freeze(`
AGGREGATE=AGREGAR
MODE.MULT=MODO.MULT
PERCENTRANK=ORDEM.PORCENTUAL
PERCENTRANK.INC=ORDEM.PORCENTUAL.INC
PERCENTRANK.EXC=ORDEM.PORCENTUAL.EXC
FREQUENCY=FREQÜÊNCIA
TREND=TENDÊNCIA
GROWTH=CRESCIMENTO
LINEST=PROJ.LIN
LOGEST=PROJ.LOG
PROB=PROB
PERMUT=PERMUT
TRIMMEAN=MÉDIA.INTERNA
CHOOSECOLS=ESCOLHERCOLS
CHOOSEROWS=ESCOLHERLINS
SORTBY=CLASSIFICARPOR
RANDARRAY=MATRIZALEATÓRIA
LET=LET
LAMBDA=LAMBDA
TEXTSPLIT=DIVIDIRTEXTO
TOCOL=PARACOL
TOROW=PARALIN
TAKE=PEGAR
DROP=DESCARTAR
EXPAND=EXPANDIR
WRAPROWS=QUEBRARLINS
WRAPCOLS=QUEBRARCOLS
ARRAYTOTEXT=MATRIZPARATEXTO
VALUETOTEXT=VALORPARATEXTO
NUMBERVALUE=VALORNUMÉRICO
DOLLAR=MOEDA
AREAS=ÁREAS
CELL=CÉL
INFO=INFORMAÇÃO
ERROR.TYPE=TIPO.ERRO
CONVERT=CONVERTER
MUNIT=MUNIT
MDETERM=MATRIZ.DETERM
MINVERSE=MATRIZ.INVERSO
ERF.PRECISE=FUNERRO.PRECISO
ERFC.PRECISE=FUNERROCOMPL.PRECISO
GETPIVOTDATA=INFODADOSTABELADINÂMICA
ENCODEURL=CODIFURL
WEBSERVICE=SERVIÇOWEB
ACCRINT=JUROSACUM
ACCRINTM=JUROSACUMV
AMORDEGRC=AMORDEGRC
AMORLINC=AMORLINC
COUPDAYBS=CUPDIASINLIQ
COUPDAYS=CUPDIAS
COUPDAYSNC=CUPDIASPRÓX
COUPNCD=CUPDATAPRÓX
COUPNUM=CUPNÚM
COUPPCD=CUPDATAANT
DISC=DESC
DURATION=DURAÇÃO
INTRATE=TAXAJUROS
MDURATION=MDURAÇÃO
ODDFPRICE=PREÇOPRIMINC
ODDFYIELD=LUCROPRIMINC
ODDLPRICE=PREÇOÚLTINC
ODDLYIELD=LUCROÚLTINC
PRICE=PREÇO
PRICEDISC=PREÇODESC
PRICEMAT=PREÇOVENC
RECEIVED=RECEBER
VDB=BDV
YIELD=LUCRO
YIELDDISC=LUCRODESC
YIELDMAT=LUCROVENC
SEQUENCE=SEQUÊNCIA
FILTER=FILTRO
SORT=CLASSIFICAR
UNIQUE=ÚNICO
XLOOKUP=PROCX
XMATCH=CORRESPX
`.trim().split('\n'));

/** Portuguese names accepted on input only, with the internal name each stands for. */
export const PT_FUNCTION_ALIASES = Object.freeze([
  ['SENÃODISP', 'IFNA'], ['SENA', 'IFNA'],
  ['SE.S', 'IFS'],
  ['HIPERLIGAÇÃO', 'HYPERLINK'],
  ['CARDINAL', 'ARABIC'],
  ['OUEXCL', 'XOR'],
  ['ORDENAR', 'SORT'],
  ['EXCLUSIVOS', 'UNIQUE'],
  ['JUNTARV', 'VSTACK'],
  ['JUNTARH', 'HSTACK'],
  ['FÓRMULA.TEXTO', 'FORMULATEXT'],
  ['CARACTUNI', 'UNICHAR'], ['CARACTUNICODE', 'UNICHAR'],
  ['NUMSEMISO', 'ISOWEEKNUM'], ['NÚMSEMANAISO', 'ISOWEEKNUM'],
  ['ARRED.CIMA', 'CEILING.MATH'],
  ['ARRED.BAIXO', 'FLOOR.MATH'],
  ['PLANILHA', 'SHEET'],
  ['PLANILHAS', 'SHEETS'],
  ['SOMASEQUÊNCIA', 'SERIESSUM'],
  ['DISTNORM', 'NORMDIST'],
  ['DISTNORMP', 'NORMSDIST'],
  ['DISTRBINOM', 'BINOMDIST'],
  ['DISTR.EXPON', 'EXPON.DIST'],
  ['BDDESVPADP', 'DSTDEVP'],
  ['BDDESVPAD', 'DSTDEV'],
  ['BDVAR', 'DVAR'],
  ['BDCONTAR.VAL', 'DCOUNTA'],
]);

/**
 * Functions that XLSX files write with the prefix "_xlfn." (the newer
 * functions, ACOT and ACOTH among them).
 */
export const XLFN_FUNCTIONS = new Set([
  'IFS', 'SWITCH', 'CONCAT', 'TEXTJOIN', 'MAXIFS', 'MINIFS', 'XLOOKUP', 'XMATCH', 'IFNA', 'DAYS', 'ISOWEEKNUM',
  'STDEV.S', 'STDEV.P', 'VAR.S', 'VAR.P', 'CEILING.MATH', 'FLOOR.MATH', 'CEILING.PRECISE', 'FLOOR.PRECISE', 'ISO.CEILING',
  'UNIQUE', 'SEQUENCE', 'SORTBY', 'RANDARRAY', 'LET', 'TEXTBEFORE', 'TEXTAFTER', 'TEXTSPLIT', 'VSTACK', 'HSTACK',
  'CHOOSECOLS', 'CHOOSEROWS', 'TOCOL', 'TOROW', 'TAKE', 'DROP', 'EXPAND', 'WRAPROWS', 'WRAPCOLS', 'ARRAYTOTEXT',
  'VALUETOTEXT', 'FORMULATEXT', 'ISFORMULA', 'SHEET', 'SHEETS', 'NUMBERVALUE', 'PDURATION', 'RRI', 'ARABIC', 'BASE',
  'DECIMAL', 'COMBINA', 'ACOT', 'ACOTH', 'COT', 'COTH', 'CSC', 'CSCH', 'SEC', 'SECH', 'GAMMA', 'GAUSS', 'PHI', 'XOR',
  'UNICHAR', 'UNICODE', 'SKEW.P', 'BITAND', 'BITOR', 'BITXOR', 'BITLSHIFT', 'BITRSHIFT', 'IMCOSH', 'IMCOT', 'IMCSC',
  'IMCSCH', 'IMSEC', 'IMSECH', 'IMSINH', 'IMTAN', 'BETA.DIST', 'BETA.INV', 'BINOM.DIST', 'BINOM.INV', 'CHISQ.DIST',
  'CHISQ.DIST.RT', 'CHISQ.INV', 'CHISQ.INV.RT', 'CHISQ.TEST', 'CONFIDENCE.NORM', 'CONFIDENCE.T', 'COVARIANCE.P',
  'COVARIANCE.S', 'EXPON.DIST', 'F.DIST', 'F.DIST.RT', 'F.INV', 'F.INV.RT', 'F.TEST', 'GAMMA.DIST', 'GAMMA.INV',
  'GAMMALN.PRECISE', 'HYPGEOM.DIST', 'LOGNORM.DIST', 'LOGNORM.INV', 'MODE.MULT', 'MODE.SNGL', 'NEGBINOM.DIST',
  'NETWORKDAYS.INTL', 'WORKDAY.INTL', 'NORM.DIST', 'NORM.INV', 'NORM.S.DIST', 'NORM.S.INV', 'PERCENTILE.EXC',
  'PERCENTILE.INC', 'PERCENTRANK.EXC', 'PERCENTRANK.INC', 'POISSON.DIST', 'QUARTILE.EXC', 'QUARTILE.INC', 'RANK.AVG',
  'RANK.EQ', 'T.DIST', 'T.DIST.2T', 'T.DIST.RT', 'T.INV', 'T.INV.2T', 'T.TEST', 'WEIBULL.DIST', 'Z.TEST',
  'FORECAST.LINEAR', 'ERF.PRECISE', 'ERFC.PRECISE', 'ENCODEURL', 'WEBSERVICE',
]);

/** Functions that XLSX files write with the prefix "_xlfn._xlws.". */
export const XLWS_FUNCTIONS = new Set(['FILTER', 'SORT']);
