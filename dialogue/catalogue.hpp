/*
 * Holds the wording and line layout of the input dialogue as constant Item arrays, which
 * runInputDialogue writes to the console and then to the log. A layout contains no values: the
 * caller passes them along with the message, in the order and of the kinds its fixedField and
 * integerField items take, so a field added or moved here needs the same change at the matching
 * show call. Questions for a single number go through ask, which shows the whole layout again
 * after a failed read.
 */
#pragma once
// The messages of the input dialogue, one layout per message and one record
// per source line, in the order the user sees them. Each line but the last of
// a message ends with endRecord; a message whose last record is empty ends
// with an endRecord line and a "last record: empty" note.

#include "dialogue/acceptance.hpp"
#include "textio/records.hpp"

namespace canal::catalogue {

// Six endRecord items make seven records: two empty lines, the program title, an empty line, the
// unit system, an empty line and the empty last record. Removing one either joins two lines or
// drops an empty one.
constexpr Item title[] = {
                                                                                endRecord,
                                                                                endRecord,
    text("  PROGRAMA DE CALCULO PARA ESCOAEMENTOS NAO PERMANENTES"),            endRecord,
                                                                                endRecord,
    blanks(11), text("SISTEMA DE UNIDADES : METRICO"),                          endRecord,
                                                                                endRecord,
    // last record: empty
};

// The second record begins with the letter O: the console takes it as the
// line-advance control and shows " CANAL PODE ...", the log keeps it.
constexpr Item channel[] = {
    text(" LEITURA DOS DADOS RELATIVOS AO CANAL :"),                            endRecord,
    text("O CANAL PODE TER UMA SECAO TRAPEZOIDAL,RETANGULAR (Z=0)OU"),          endRecord,
    text(" TRIANGULAR (B= 0 )"),                                                endRecord,
                                                                                endRecord,
    // last record: empty
};

// The blanks pad each of the six channel questions to the same length, so that the answers line up
// below one another. Here the text takes 28 characters, the blanks 18 and the label 8, which makes
// 54. A longer text or label needs that many blanks fewer.
constexpr Item questionB[] =  {text(" LARGURA DE FUNDO DO CANAL ?"), blanks(18), text("B (m) = "), promptEnd};
// The prompt calls the side slope m, but the answer goes into state.Z and the report header labels
// it Z.
constexpr Item questionZ[] =  {text(" INCLINACAO DOS TALUDES ?"), blanks(21), text("m (-) = "), promptEnd};
constexpr Item questionJf[] = {text(" DECLIVIDADE DE FUNDO DO CANAL ?"), blanks(13), text("Jf (-) = "), promptEnd};
constexpr Item questionN[] =  {text(" COEFICIENTE DE MANNING ?"), blanks(14), text("n (m^-1/3 s) = "), promptEnd};
constexpr Item questionHn[] = {text(" PROFUNDIDADE NO ESCOAMENTO UNIFORME ?"), blanks(7), text("hn (m) = "), promptEnd};
// LT plays no part in the uniform flow computed right after this answer; it is used later, with
// the number of reaches, to give DX.
constexpr Item questionLT[] = {text(" COMPRIMENTO TOTAL DO CANAL ?"), blanks(16), text("LT (m) = "), promptEnd};

// Field: Qo.
constexpr Item discharge[] = {
                                                                                endRecord,
                                                                                endRecord,
    text(" UTILIZANDO A FORMULA DE MANNING "),                                  endRecord,
    text(" A VAZAO DO ESCOAMENTO UNIFORME VALE"), blanks(7), text("Qo (m3/s) = "), fixedField(8, 3),
};

// Adjacent text items run on in one record, since only endRecord starts a new one. The blank that
// ends the first and the blank that begins the second both count, so two blanks stand before
// LIMITES.
constexpr Item hydrograph[] = {
                                                                                endRecord,
                                                                                endRecord,
                                                                                endRecord,
    text(" LEITURA DOS DADOS RELATIVOS AS CONDICOES "), text(" LIMITES (MONTANTE) :"), endRecord,
    text(" ADMITE-SE UM HIDROGRAMA TRIANGULAR"), text(" DEFINIDO POR TRES PARAMETROS :"), endRecord,
    // last record: empty
};

constexpr Item questionTASC[] = {text(" TEMPO DE ASCENSAO ?"), blanks(10), text("t' (s) = "), promptEnd};
constexpr Item questionQMAX[] = {text(" VAZAO DE PICO ?"), blanks(10), text("QMAX (m3/s) = "), promptEnd};
constexpr Item questionTDEP[] = {text(" TEMPO DE DEPLECAO ?"), blanks(9), text("t'' (s) = "), promptEnd};

// Field: TEND.
constexpr Item hydrographEnd[] = {
    text(" ATENCAO ! ..."),                                                     endRecord,
    text(" PARA t > (t' + t'') = "), fixedField(10, 3), text(" (s), ADMITE-SE QUE Q = Qo"), endRecord,
                                                                                endRecord,
                                                                                endRecord,
    // last record: empty
};

// Fields: LT, MAXDIV, DX. The last record is the question.
constexpr Item spaceStep[] = {
                                                                                endRecord,
    text(" LEITURA DOS DADOS RELATIVOS AO PASSO DE ESPACO, Dx :"),              endRecord,
    text(" O COMPRIMENTO DO CANAL EH"), blanks(30), text(" LT (m) = "), fixedField(7, 2), endRecord,
    text(" NUMERO MAXIMO DE TRECHOS AUTORIZADO PARA O PROGRAMA, "), text(" MAXDIV = "), integerField(3), endRecord,
    text(" O VALOR MINIMO DE Dx EH DADO POR,"), blanks(15), text(" LT / MAXDIV = "), fixedField(7, 2), text("(m)"), endRecord,
                                                                                endRecord,
    text(" (Nota importante! Se voce tem necessidade de mais"), text(" trechos, modifique"), endRecord,
    text("  o valor do parametro MAXDIV"), text(" no programa principal)"),     endRecord,
                                                                                endRecord,
    text(" VOCE ESTA DE ACORDO COM ESTE VALOR ? REPONDA"), text(" S/CR OU N = "), promptEnd,
};

// Reached only when the answer to spaceStep picks another number of reaches. An answer that does
// not read repeats this line alone; one refused by acceptsReaches goes back to the whole spaceStep
// message.
constexpr Item questionNDIV[] = {text(" QUEL EST LE NOMBRE DE TRONCONS,  NDIV ? = "), promptEnd};

// Fields: DX, NN.
constexpr Item spaceStepResult[] = {
                                                                                endRecord,
    text(" LA VALEUR DE DX EST DONC,"), blanks(24), text("LT"), text(" / NDIV = "), fixedField(7, 2), text("(m)"), endRecord,
    text(" LE NOMBRE DE NOEUDS EST,"), blanks(20), text("NN ="), text(" NDIV + 1 = "), integerField(3),
};

// Fields: Qo, Uo, Co, DTMAX.
constexpr Item timeStep[] = {
                                                                                endRecord,
                                                                                endRecord,
    text(" LEITURA DOS DADOS RELATIVOS AO PASSO DE TEMPO, DT :"),               endRecord,
                                                                                endRecord,
    text(" A VAZAO NO ESCOAMENTO UNIFORME EH,"), blanks(17), text("Qo"), text(" (m3/s) = "), fixedField(8, 3), endRecord,
    text(" A VELOCIDADE MEDIA DO ESCOAMENTO EH, Uo (m/s) = Q"), text(" / S"), blanks(6), text("= "), fixedField(8, 3), endRecord,
    text(" A CELERIDADE DAS ONDAS DE GRAVIDADE EH,"), blanks(3), text("Co (m/s) ="), text(" (g*hn)^0.5 = "), fixedField(8, 3), endRecord,
                                                                                endRecord,
    text(" A CONDICAO DE ESTABILIDADE DE COURANT EXIGE QUE DT < (DX"), text(" / (ABS(Uo) + Co)"), endRecord,
    text(" O VALOR MAXIMO DE DT EH DADO POR: DTMAX= DX / (ABS(Uo)"), text(" + Co) : "), fixedField(shownDTMAXWidth, shownDTMAXDecimals), text(" s"), endRecord,
                                                                                endRecord,
    // last record: empty
};

// Separate from timeStep so that a failed read repeats just this line. A DT refused by
// acceptsTimeStep brings timeStep back first, with DTMAX above the question.
constexpr Item questionDT[] = {text(" QUAL EH O VALOR DE DT (s) ? = "), promptEnd};

// The empty records are part of the question and come out again on each repeat. The answer is
// checked against DT, so this has to follow the time step question.
constexpr Item questionTMAX[] = {
                                                                                endRecord,
                                                                                endRecord,
    text(" QUAL A DURACAO DOS CALCULOS, TMAX (s) ? = "),                        promptEnd,
};

// Field: NN. The last record is the question.
constexpr Item stations[] = {
                                                                                endRecord,
                                                                                endRecord,
    text(" VOCE TEM "), integerField(3), text(" ESTACOES AO LONGO DO CANAL;"),  endRecord,
    text(" VOCE DESEJA IMPRIMIR OS RESULTADOS ?"),                              endRecord,
    text(" ESCREVA OS NUMEROS DE 3 ESTACOES EM FORMATO LIVRE ="),               promptEnd,
};

// The answer counts time steps, not seconds: with DT = 0.5 and FREQ = 2, the table gets one row
// per second of simulated time. The check takes TMAX and DT, so both must be known.
constexpr Item questionFREQ[] = {
                                                                                endRecord,
                                                                                endRecord,
    text(" COM QUE FREQUENCIA VOCE QUER ESCREVER OS"), text(" RESULTADOS ? (NUMERO DE PASSOS DE TEMPO) = "), promptEnd,
};

// Shown again until createNew returns 0. The answer is text, so it is read with readText and does
// not go through ask.
constexpr Item questionResultsFile[] = {
                                                                                endRecord,
                                                                                endRecord,
    text(" NOME DO ARQUIVO DE SAIDA ? = "),                                     promptEnd,
};

}  // namespace canal::catalogue
