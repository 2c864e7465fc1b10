#!/usr/bin/env python3
"""Independent model of what canal writes for a piped (non-interactive) run.

It derives the console bytes, the dialogue log and the results file of a run from
the answers alone, and writes them as the end-to-end fixtures of tests/e2e/.
Every stored real is rounded to single precision exactly where the program stores
it; everything between two storage points is a Python float (double precision),
and each formula keeps the order and association of the scheme.
"""
import math
import pathlib
import re
import struct
import sys

CRLF = "\r\n"

def stored(x):
    """Round a double to the nearest single-precision value (a storage point)."""
    return struct.unpack("f", struct.pack("f", x))[0]

MAXDIV = 100
NNMAX = 101
g = stored(9.81)                      # m/s2, 0x411CF5C3
TWO_THIRDS = stored(2.0 / 3.0)        # 0x3F2AAAAB
FOUR_THIRDS = stored(4.0 / 3.0)       # 0x3FAAAAAB

# ---------------------------------------------------------------- field editing

def editFixed(x, w, d):
    """The fixed field (w, d) of a single-precision value x."""
    if x == 0.0:
        digits, k, negative = "0", 0, False
    else:
        mantissa, exponent = ("%.16e" % abs(x)).split("e")
        digits = mantissa.replace(".", "")           # 17 significant digits
        k = int(exponent) + 1                        # |x| = 0.digits x 10^k
        negative = x < 0.0
    if k < -d:
        text = "." + "0" * d
    else:
        n = min(7, k + d)
        kept = digits[:n]
        if len(digits) > n and digits[n] >= "5":
            if n == 0 or kept == "9" * n:
                kept = "1" + "0" * n
                k += 1
            else:
                kept = str(int(kept) + 1).rjust(n, "0")
        if kept.strip("0") == "":
            negative = False
        before = kept[:k].ljust(k, "0") if k > 0 else ""
        after = ("0" * -k + kept) if k < 0 else kept[k:]
        text = ("-" if negative else "") + before + "." + after[:d].ljust(d, "0")
    return "*" * w if len(text) > w else text.rjust(w)

def editInteger(v, w):
    """The integer field (w) of a 32-bit value."""
    text = str(v)
    return "*" * w if len(text) > w else text.rjust(w)

def placeField(line, column, field):
    return line[:column - 1] + field + line[column - 1 + len(field):]

# ---------------------------------------------------------------- output channels

class Console:
    """Standard output outside interactive mode: the readers never touch the line state."""

    def __init__(self):
        self.out = []
        self.lineOpen = False
        self.continuing = False

    def record(self, text, prompt=False):
        text = text if text else " "       # an empty record counts as one blank
        if self.continuing:
            self.out.append(text)
        else:
            # the first character is the line-advance control: one new line
            if self.lineOpen:
                self.out.append(CRLF)
            self.out.append(text[1:])
        self.lineOpen = True
        self.continuing = prompt

    def endOpenLine(self):
        if self.lineOpen:
            self.out.append(CRLF)
            self.lineOpen = False

    def bytes(self):
        return "".join(self.out).encode("ascii")

class FileChannel:
    def __init__(self):
        self.out = []

    def record(self, text, prompt=False):
        self.out.append(text if prompt else text + CRLF)

    def bytes(self):
        return "".join(self.out).encode("ascii")

def show(channels, message):
    """A message is a list of records; a record ending in PROMPT is a prompt record."""
    for channel in channels:
        for record in message:
            prompt = record.endswith(PROMPT)
            channel.record(record[:-len(PROMPT)] if prompt else record, prompt)

PROMPT = "\0PROMPT"

def blanks(count):
    return " " * count

# ---------------------------------------------------------------- message catalogue

def titleMessage():
    return ["", "", "  PROGRAMA DE CALCULO PARA ESCOAEMENTOS NAO PERMANENTES", "",
            blanks(11) + "SISTEMA DE UNIDADES : METRICO", "", ""]

def channelMessage():
    return [" LEITURA DOS DADOS RELATIVOS AO CANAL :",
            "O CANAL PODE TER UMA SECAO TRAPEZOIDAL,RETANGULAR (Z=0)OU",
            " TRIANGULAR (B= 0 )", "", ""]

CHANNEL_QUESTIONS = [
    " LARGURA DE FUNDO DO CANAL ?" + blanks(18) + "B (m) = ",
    " INCLINACAO DOS TALUDES ?" + blanks(21) + "m (-) = ",
    " DECLIVIDADE DE FUNDO DO CANAL ?" + blanks(13) + "Jf (-) = ",
    " COEFICIENTE DE MANNING ?" + blanks(14) + "n (m^-1/3 s) = ",
    " PROFUNDIDADE NO ESCOAMENTO UNIFORME ?" + blanks(7) + "hn (m) = ",
    " COMPRIMENTO TOTAL DO CANAL ?" + blanks(16) + "LT (m) = ",
]

HYDROGRAPH_QUESTIONS = [
    " TEMPO DE ASCENSAO ?" + blanks(10) + "t' (s) = ",
    " VAZAO DE PICO ?" + blanks(10) + "QMAX (m3/s) = ",
    " TEMPO DE DEPLECAO ?" + blanks(9) + "t'' (s) = ",
]

def dischargeMessage(Qo):
    return ["", "", " UTILIZANDO A FORMULA DE MANNING ",
            " A VAZAO DO ESCOAMENTO UNIFORME VALE" + blanks(7) + "Qo (m3/s) = "
            + editFixed(Qo, 8, 3)]

def hydrographMessage():
    return ["", "", "",
            " LEITURA DOS DADOS RELATIVOS AS CONDICOES " + " LIMITES (MONTANTE) :",
            " ADMITE-SE UM HIDROGRAMA TRIANGULAR" + " DEFINIDO POR TRES PARAMETROS :", ""]

def hydrographEndMessage(TEND):
    return [" ATENCAO ! ...",
            " PARA t > (t' + t'') = " + editFixed(TEND, 10, 3) + " (s), ADMITE-SE QUE Q = Qo",
            "", "", ""]

def spaceStepMessage(LT, DX):
    return ["",
            " LEITURA DOS DADOS RELATIVOS AO PASSO DE ESPACO, Dx :",
            " O COMPRIMENTO DO CANAL EH" + blanks(30) + " LT (m) = " + editFixed(LT, 7, 2),
            " NUMERO MAXIMO DE TRECHOS AUTORIZADO PARA O PROGRAMA, " + " MAXDIV = "
            + editInteger(MAXDIV, 3),
            " O VALOR MINIMO DE Dx EH DADO POR," + blanks(15) + " LT / MAXDIV = "
            + editFixed(DX, 7, 2) + "(m)",
            "",
            " (Nota importante! Se voce tem necessidade de mais" + " trechos, modifique",
            "  o valor do parametro MAXDIV" + " no programa principal)",
            "",
            " VOCE ESTA DE ACORDO COM ESTE VALOR ? REPONDA" + " S/CR OU N = " + PROMPT]

QUESTION_NDIV = [" QUEL EST LE NOMBRE DE TRONCONS,  NDIV ? = " + PROMPT]

def spaceStepResultMessage(DX, NN):
    return ["",
            " LA VALEUR DE DX EST DONC," + blanks(24) + "LT" + " / NDIV = "
            + editFixed(DX, 7, 2) + "(m)",
            " LE NOMBRE DE NOEUDS EST," + blanks(20) + "NN =" + " NDIV + 1 = "
            + editInteger(NN, 3)]

def timeStepMessage(Qo, Uo, Co, DTMAX):
    return ["", "",
            " LEITURA DOS DADOS RELATIVOS AO PASSO DE TEMPO, DT :",
            "",
            " A VAZAO NO ESCOAMENTO UNIFORME EH," + blanks(17) + "Qo" + " (m3/s) = "
            + editFixed(Qo, 8, 3),
            " A VELOCIDADE MEDIA DO ESCOAMENTO EH, Uo (m/s) = Q" + " / S" + blanks(6) + "= "
            + editFixed(Uo, 8, 3),
            " A CELERIDADE DAS ONDAS DE GRAVIDADE EH," + blanks(3) + "Co (m/s) ="
            + " (g*hn)^0.5 = " + editFixed(Co, 8, 3),
            "",
            " A CONDICAO DE ESTABILIDADE DE COURANT EXIGE QUE DT < (DX" + " / (ABS(Uo) + Co)",
            " O VALOR MAXIMO DE DT EH DADO POR: DTMAX= DX / (ABS(Uo)" + " + Co) : "
            + editFixed(DTMAX, 8, 3) + " s",
            "", ""]

QUESTION_DT = [" QUAL EH O VALOR DE DT (s) ? = " + PROMPT]
QUESTION_TMAX = ["", "", " QUAL A DURACAO DOS CALCULOS, TMAX (s) ? = " + PROMPT]

def stationsMessage(NN):
    return ["", "",
            " VOCE TEM " + editInteger(NN, 3) + " ESTACOES AO LONGO DO CANAL;",
            " VOCE DESEJA IMPRIMIR OS RESULTADOS ?",
            " ESCREVA OS NUMEROS DE 3 ESTACOES EM FORMATO LIVRE =" + PROMPT]

QUESTION_FREQ = ["", "", " COM QUE FREQUENCIA VOCE QUER ESCREVER OS"
                 + " RESULTADOS ? (NUMERO DE PASSOS DE TEMPO) = " + PROMPT]
QUESTION_RESULTS_FILE = ["", "", " NOME DO ARQUIVO DE SAIDA ? = " + PROMPT]

NORMAL_END = ["", "", " FIM NORMAL DO PROGRAMA"]
NEGATIVE_DEPTH_STOP = [" ERREUR ! LA PROFONDEUR CALCULEE EST NEGATIVE !",
                       " ESSAYER DE RELANCER LE PROGRAMME EN UTILISANT",
                       " UN PAS DE TEMPS PLUS PETIT", "", " FIN ANORMALE DU PROGRAMME !", "", ""]
COURANT_STOP = [" ERREUR ! LA CONDITION DE COURANT NE PEUT PAS",
                " ETRE RESPECTEE. ESSAYER DE LANCER LE PROGRAMME",
                " AVEC UN PAS DE TEMPS PLUS PETIT", "", " FIN ANORMALE DU PROGRAMME !", "", ""]

# ---------------------------------------------------------------- answer reading

NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+)?$")

class Answers:
    """Piped answers, one plain value (or three integers) per line; nothing else is modelled."""

    def __init__(self, text):
        self.lines = text.split("\n")
        if self.lines and self.lines[-1] == "":
            self.lines.pop()
        self.next = 0

    def line(self):
        if self.next >= len(self.lines):
            raise SystemExit("answers end too early")
        self.next += 1
        return self.lines[self.next - 1]

    def items(self, count):
        found = []
        while len(found) < count:                # an empty line answers nothing
            found += [item for item in re.split(r"[ \t,]+", self.line()) if item]
        return found[:count]                     # the rest of the last line is discarded

    def readReal(self):
        item = self.items(1)[0]
        if not NUMBER.match(item):
            raise SystemExit("only plain numbers are modelled: " + item)
        return stored(float(item.replace("D", "E").replace("d", "e")))

    def readIntegers(self, count):
        values = self.items(count)
        if not all(re.fullmatch(r"[+-]?\d+", v) for v in values):
            raise SystemExit("only plain integers are modelled: %r" % values)
        return [int(v) for v in values]

    def readText(self, length):
        return self.line()[:length].ljust(length)

# ---------------------------------------------------------------- section hydraulics

def sectionArea(s, h):
    return (s.Z * h + s.B) * h

def wettedPerimeter(s, h):
    return (math.sqrt(math.pow(s.Z, 2.0) + 1.0) * h) * 2.0 + s.B

def hydraulicDepth(s, h):
    return ((h * s.Z + s.B) * h) / ((h * s.Z) * 2.0 + s.B)

def normalVelocity(s, h):
    """Returns (A stored, P unrounded, R unrounded, V stored)."""
    A = stored(sectionArea(s, h))
    P = wettedPerimeter(s, h)
    R = A / P
    V = stored((math.pow(R, TWO_THIRDS) * math.sqrt(s.Jf)) / s.n)
    return A, P, R, V

def computeUniformFlow(s):
    So, P, R, Uo = normalVelocity(s, s.hn)
    s.Uo = Uo
    s.Qo = stored(s.Uo * So)

def computeTimeStepLimit(s):
    A = (s.Z * s.hn + s.B) * s.hn
    s.Co = stored(math.sqrt((A * g) / ((s.Z * s.hn) * 2.0 + s.B)))
    return stored(s.DX / (s.Co + abs(s.Uo)))

# ---------------------------------------------------------------- input dialogue

class RunState:
    pass

def runInputDialogue(s, answers, console, log):
    both = [console, log]
    for channel in (console, log, console, log):
        channel.record(" ")                              # empty free-form record
    show(both, titleMessage())
    show(both, channelMessage())
    for question, name in zip(CHANNEL_QUESTIONS, ["B", "Z", "Jf", "n", "hn", "LT"]):
        show(both, [question + PROMPT])
        setattr(s, name, answers.readReal())
    computeUniformFlow(s)
    show(both, dischargeMessage(s.Qo))
    show(both, hydrographMessage())
    for question, name in zip(HYDROGRAPH_QUESTIONS, ["TASC", "QMAX", "TDEP"]):
        show(both, [question + PROMPT])
        setattr(s, name, answers.readReal())
    TEND = stored(s.TDEP + s.TASC)
    show(both, hydrographEndMessage(TEND))

    s.NDIV, s.NN, s.DX = MAXDIV, NNMAX, stored(s.LT / MAXDIV)
    while True:
        show(both, spaceStepMessage(s.LT, s.DX))
        if answers.readText(1) not in ("N", "n"):
            break
        show(both, QUESTION_NDIV)
        s.NDIV = answers.readIntegers(1)[0]
        if 1 <= s.NDIV <= MAXDIV:
            s.DX = stored(s.LT / s.NDIV)
            s.NN = s.NDIV + 1
            show(both, spaceStepResultMessage(s.DX, s.NN))
            break

    DTMAX = computeTimeStepLimit(s)
    s.DT = DTMAX
    while True:
        show(both, timeStepMessage(s.Qo, s.Uo, s.Co, DTMAX))
        show(both, QUESTION_DT)
        s.DT = answers.readReal()
        if s.DT > 0 and not s.DT > DTMAX:
            break
    while True:
        show(both, QUESTION_TMAX)
        s.TMAX = answers.readReal()
        if s.TMAX >= s.DT:
            break
    while True:
        show(both, stationsMessage(s.NN))
        s.STATION = answers.readIntegers(3)
        if all(1 <= station <= s.NN for station in s.STATION):
            break
    while True:
        show(both, QUESTION_FREQ)
        s.FREQ = answers.readIntegers(1)[0]
        if not (s.FREQ < 1 or float(s.FREQ) > s.TMAX / s.DT):
            break
    show(both, QUESTION_RESULTS_FILE)
    s.resultsFileName = answers.readText(50)
    if s.resultsFileName.strip() != "results.txt":
        raise SystemExit("the fixtures name their results file results.txt")

# ---------------------------------------------------------------- results file

TEMPLATE = {
    1: [(30, "RESULTADO DOS CALCULOS DO ESCOUAMENTO NAO PERMANENTE COM O METODO EXPLICITO")],
    2: [(30, "=" * 73)],
    5: [(39, "DADOS RELATIVOS AO CANAL E AO ESCOAMENTO UNIFORME")],
    6: [(39, "-" * 52)],
    7: [(2, "LARGURA DO FUNDO DO CANAL,"), (38, "B (m) ="), (66, "COEFICIENTE DE MANNING,"),
        (94, "n (m^-1/3 s) =")],
    8: [(2, "INCLINACAO DOS TALUDES,"), (37, "Z (-) ="),
        (66, "PROFUNDIDADE PARA ESCOA. UNIFORME,"), (102, "hn (m) =")],
    9: [(2, "DECLIVIDADE DO FUNDO DO CANAL,"), (36, "Jf (-) ="),
        (66, "COMPRIMENTO TOTAL DO CANAL,"), (102, "LT (m) =")],
    11: [(18, "VAZAO INICIAL,"), (35, "Q0 (m3/S) = XXXX.XXX"),
         (72, "VELOCIDADE INICIAL, U0 (m/s) =")],
    12: [(37, "CELERIDADE DAS ONDAS DE GRAVIDADE C0 (m/s) =")],
    14: [(54, "TEMPO DE ASCENSAO,"), (78, "t' (s) =")],
    15: [(2, "DEFINICAO DO HIDROGRAMA TRIANGULAR :"), (55, "VAZAO DE PICO, QMAX (m3/s)"),
         (85, "=")],
    16: [(54, "TEMPO DE DEPLECAO,"), (75, "t'' (s) =")],
    18: [(2, "NUMERO DE TRECHOS, NDIV ="), (40, "COMPRIMENTO DOS TRECHOS, DX (m) ="),
         (90, "NUMERO DE NOS, NN=NDIV+1"), (118, "=")],
    19: [(2, "PASSO DE TEMPO,"), (22, "DT (s) ="), (43, "DURACAO DOS CALCULOS,"),
         (66, "TMAX (s) ="), (90, "FREQUECIA DE ESCRITA (pas)"), (119, "=")],
    21: [(30, "ESTACAO 1"), (67, "ESTACAO 2"), (104, "ESTACAO 3")],
    22: [(7, "TEMPO"), (20, "NO NUMERO ="), (40, "X ="), (57, "NO NUMERO ="), (77, "X ="),
         (95, "NO NUMERO ="), (115, "X")],
    23: [(9, "T"), (26, "Q"), (37, "H"), (48, "U"), (63, "Q"), (74, "H"), (85, "U"),
         (100, "Q"), (111, "H"), (122, "U")],
    24: [(8, "(s)"), (24, "(m3/s)"), (36, "(m)"), (46, "(m/s)"), (61, "(m3/s)"), (73, "(m)"),
         (83, "(m/s)"), (98, "(m3/s)"), (110, "(m)"), (120, "(m/s)")],
}

def headerLines(s):
    lines = [" " * 131 for _ in range(25)]
    for number, texts in TEMPLATE.items():
        for column, text in texts:
            lines[number] = placeField(lines[number], column, text)
    position = [stored(float(station - 1) * s.DX) for station in s.STATION]
    values = [
        (7, 45, editFixed(s.B, 7, 3)), (7, 109, editFixed(s.n, 6, 4)),
        (8, 45, editFixed(s.Z, 7, 3)), (8, 109, editFixed(s.hn, 6, 3)),
        (9, 45, editFixed(s.Jf, 8, 5)), (9, 109, editFixed(s.LT, 8, 3)),
        (11, 47, editFixed(s.Qo, 8, 3)), (11, 101, editFixed(s.Uo, 8, 3)),
        (12, 78, editFixed(s.Co, 8, 3)),
        (14, 85, editFixed(s.TASC, 9, 2)), (15, 85, editFixed(s.QMAX, 8, 3)),
        (16, 85, editFixed(s.TDEP, 9, 2)),
        (18, 29, editInteger(s.NN - 1, 3)), (18, 73, editFixed(s.DX, 8, 3)),
        (18, 120, editInteger(s.NN, 3)),
        (19, 29, editFixed(s.DT, 7, 3)), (19, 73, editFixed(s.TMAX, 11, 3)),
        (19, 120, editInteger(s.FREQ, 5)),
        (22, 31, editInteger(s.STATION[0], 3)), (22, 43, editFixed(position[0], 8, 3)),
        (22, 68, editInteger(s.STATION[1], 3)), (22, 80, editFixed(position[1], 8, 3)),
        (22, 105, editInteger(s.STATION[2], 3)), (22, 117, editFixed(position[2], 8, 3)),
    ]
    for number, column, field in values:
        lines[number] = placeField(lines[number], column, field)
    assert all(len(line) == 131 for line in lines)
    return lines[1:]

def writeResultsRow(s, T, results):
    N = int(T / s.DT)                      # truncated toward zero, no correction
    if N % s.FREQ != 0:
        return
    row = "   " + editFixed(T, 10, 2)
    for station in s.STATION:
        row += blanks(5) + editFixed(s.Q1[station], 10, 3) + " " + editFixed(s.H1[station], 10, 3) \
            + " " + editFixed(s.U1[station], 10, 3)
    assert len(row) == 124
    results.record(row)

# ---------------------------------------------------------------- the scheme

class ErrorStop(Exception):
    pass

def inflowHydrograph(TASC, QMAX, TDEP, T, Qo):
    if not T > TASC:
        return stored(((QMAX - Qo) * T) / TASC + Qo)
    if T < TASC + TDEP:
        return stored(QMAX - ((QMAX - Qo) * (T - TASC)) / TDEP)
    return Qo

def updateUpstreamNode(s, QUP):
    r = s.DT / s.DX
    h, u, hp, up = s.H1[1], s.U1[1], s.H1[2], s.U1[2]
    D = hydraulicDepth(s, h)
    s.H2[1] = stored((D * (u - up) + (h - hp) * u) * r + h)
    A = stored(sectionArea(s, s.H2[1]))
    s.Q2[1] = QUP
    s.U2[1] = stored(s.Q2[1] / A)

def updateInteriorNodes(s):
    r = s.DT / s.DX
    for i in range(2, s.NN):
        h, u = s.H1[i], s.U1[i]
        hm, hp, um, up = s.H1[i - 1], s.H1[i + 1], s.U1[i - 1], s.U1[i + 1]
        D = ((h * s.Z + s.B) * h) / ((h * s.Z) * 2.0 + s.B)
        s.H2[i] = stored((D * (um - up) + (hm - hp) * u) * r * 0.5 + h)
        if not s.H2[i] > 0.0:
            raise ErrorStop(NEGATIVE_DEPTH_STOP)
        W = stored(((um - up) * u * r * 0.5 + (hm - hp) * r * g * 0.5) + u + (s.DT * g) * s.Jf)
        h2 = s.H2[i]
        R = stored(((h2 * s.Z + s.B) * h2)
                   / ((h2 * math.sqrt(math.pow(s.Z, 2.0) + 1.0)) * 2.0 + s.B))
        Mexact = math.pow(R, FOUR_THIRDS) / ((math.pow(s.n, 2.0) * s.DT) * g)
        M = stored(Mexact)
        s.U2[i] = stored((math.sqrt(Mexact * W * 4.0 + math.pow(M, 2.0)) - M) * 0.5)
        c = math.sqrt((((h2 * s.Z + s.B) * h2) / ((h2 * s.Z) * 2.0 + s.B)) * g)
        s.courant = max(s.courant, s.DT * 4.0 * (c + abs(s.U2[i])) / s.DX)
        if s.DT * 4.0 > s.DX / (c + abs(s.U2[i])):
            raise ErrorStop(COURANT_STOP)
        s.Q2[i] = stored(((h2 * s.Z + s.B) * h2) * s.U2[i])

def updateDownstreamNode(s):
    N = s.NN
    r = s.DT / s.DX
    h, u, hm, um = s.H1[N], s.U1[N], s.H1[N - 1], s.U1[N - 1]
    D = hydraulicDepth(s, h)
    s.H2[N] = stored((D * (um - u) + (hm - h) * u) * r + h)
    A, P, R, s.U2[N] = normalVelocity(s, s.H2[N])
    s.Q2[N] = stored(s.U2[N] * A)

def marchInTime(s, results):
    """Returns the end message that the run wrote (normal end or error stop)."""
    T = 0.0
    for line in headerLines(s):
        results.record(line)
    while True:
        writeResultsRow(s, T, results)
        if T + s.DT > s.TMAX:
            break
        T = stored(T + s.DT)
        QUP = inflowHydrograph(s.TASC, s.QMAX, s.TDEP, T, s.Qo)
        updateUpstreamNode(s, QUP)
        updateInteriorNodes(s)
        updateDownstreamNode(s)
        for level1, level2 in ((s.H1, s.H2), (s.U1, s.U2), (s.Q1, s.Q2)):
            level1[1:s.NN + 1] = level2[1:s.NN + 1]
    s.steps = round(T / s.DT)
    return NORMAL_END

def runProgram(answersText):
    """Returns (console bytes, dialogue log bytes, results bytes, exit status, run state)."""
    s = RunState()
    s.courant = 0.0
    console, log, results = Console(), FileChannel(), FileChannel()
    answers = Answers(answersText)
    runInputDialogue(s, answers, console, log)
    s.H1, s.U1, s.Q1 = ([0.0] * (NNMAX + 1) for _ in range(3))
    s.H2, s.U2, s.Q2 = ([0.0] * (NNMAX + 1) for _ in range(3))
    for i in range(1, s.NN + 1):
        s.H1[i], s.U1[i], s.Q1[i] = s.hn, s.Uo, s.Qo
    status = 0
    try:
        show([console, results], marchInTime(s, results))
    except ErrorStop as stop:
        show([console, results], stop.args[0])
        console.record(" TAPER RETURN POUR TERMINER LE PROGRAMME.")
        answers.line()                                  # waitForEnter
        s.stopped = True
        status = 2                                      # the run did not succeed
    if answers.next != len(answers.lines):
        raise SystemExit("answers left unread")
    console.endOpenLine()
    console.out.append("Stop - Program terminated." + CRLF)
    return console.bytes(), log.bytes(), results.bytes(), status, s

# ---------------------------------------------------------------- fixtures

def dtmaxOf(B, Z, Jf, n, hn, LT, NDIV):
    s = RunState()
    s.B, s.Z, s.Jf, s.n, s.hn = (stored(float(v)) for v in (B, Z, Jf, n, hn))
    s.DX = stored(stored(float(LT)) / NDIV)
    computeUniformFlow(s)
    return computeTimeStepLimit(s)

def courantDT():
    """A DT between DTMAX / 4 and DTMAX: 0.9 DTMAX cut to five decimals."""
    DTMAX = dtmaxOf(5, 0, 0.0005, 0.025, 2, 20, 2)
    return "%.5f" % (math.floor(DTMAX * 0.9 * 1e5) / 1e5)

CASES = {
    "trapezoid_normal": ["2", "1", "0.001", "0.02", "1", "100", "20", "6", "40",
                         "N", "4", "1", "12", "1 3 5", "3", "results.txt"],
    "rectangle_courant": ["5", "0", "0.0005", "0.025", "2", "20", "60", "20", "120",
                          "N", "2", courantDT(), "100", "1 2 3", "1", "results.txt", ""],
    "triangle_reasks": ["0", "1.5", "0.002", "0.03", "0.8", "50", "30", "3", "90",
                        "N", "0", "N", "5", "0", "0.6", "0.5", "20", "0 2 3", "1 6 6",
                        "50", "2", "results.txt"],
}

def selfTest():
    """The worked examples of field editing and of the step count, checked before writing."""
    fields = [(0.5, 10, 3, "      .500"), (-0.0004, 10, 3, "      .000"),
              (-0.0006, 10, 3, "     -.001"), (0.00004, 10, 3, "      .000"),
              (9.9996, 8, 3, "  10.000"), (12345.678, 10, 3, " 12345.680"),
              (1234567.0, 10, 3, "*" * 10), (-123456.0, 10, 3, "*" * 10),
              (2.675, 10, 2, "      2.67"), (0.001, 8, 5, "  .00100"), (0.015, 6, 4, " .0150"),
              (-0.25, 10, 3, "     -.250"), (123456.78, 10, 2, " 123456.80"),
              (1000.0, 8, 3, "1000.000"), (1.5, 6, 3, " 1.500"), (1000.0 / 3.0, 7, 2, " 333.33"),
              (10000.0, 7, 2, "*" * 7)]
    for x, w, d, expected in fields:
        assert editFixed(stored(x), w, d) == expected, (x, w, d, editFixed(stored(x), w, d))
    assert (editInteger(101, 3), editInteger(1000, 3), editInteger(0, 3)) == ("101", "***", "  0")
    for DT, TMAX, expected in [(1, 1, 1), (2, 5, 2), (0.5, 10, 20), (0.1, 1, 9), (0.1, 10, 99)]:
        DT, TMAX, T, steps = stored(DT), stored(TMAX), 0.0, 0
        while not T + DT > TMAX:
            T, steps = stored(T + DT), steps + 1
        assert steps == expected, (DT, TMAX, steps)

def main():
    selfTest()
    root = pathlib.Path(__file__).resolve().parent.parent / "e2e"
    for name, answers in CASES.items():
        text = "\n".join(answers) + "\n"
        console, log, results, status, s = runProgram(text)
        folder = root / name
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "answers.txt").write_bytes(text.encode("ascii"))
        (folder / "console.txt").write_bytes(console)
        (folder / "DIALOG.DAT").write_bytes(log)
        (folder / "results.txt").write_bytes(results)
        (folder / "status.txt").write_bytes(b"%d\n" % status)
        print("%-18s NN=%d DT=%r steps=%s largest 4 DT (c+|U|)/DX=%.3f"
              % (name, s.NN, s.DT, getattr(s, "steps", "stopped"), s.courant), file=sys.stderr)

if __name__ == "__main__":
    main()
