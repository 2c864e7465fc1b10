#include "solver/stops.hpp"

#include "textio/stop.hpp"
#include "textio/reader.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

constexpr Item negativeDepth[] = {
    text(" ERREUR ! LA PROFONDEUR CALCULEE EST NEGATIVE !"),                    endRecord,
    text(" ESSAYER DE RELANCER LE PROGRAMME EN UTILISANT"),                     endRecord,
    text(" UN PAS DE TEMPS PLUS PETIT"),                                        endRecord,
                                                                                endRecord,
    text(" FIN ANORMALE DU PROGRAMME !"),                                       endRecord,
                                                                                endRecord,
    // last record: empty
};

constexpr Item courant[] = {
    text(" ERREUR ! LA CONDITION DE COURANT NE PEUT PAS"),                      endRecord,
    text(" ETRE RESPECTEE. ESSAYER DE LANCER LE PROGRAMME"),                    endRecord,
    text(" AVEC UN PAS DE TEMPS PLUS PETIT"),                                   endRecord,
                                                                                endRecord,
    text(" FIN ANORMALE DU PROGRAMME !"),                                       endRecord,
                                                                                endRecord,
    // last record: empty
};

constexpr Item timeStall[] = {
    text(" ERREUR ! LE TEMPS NE PEUT PLUS AVANCER :"),                          endRecord,
    text(" LE PAS DE TEMPS EST TROP PETIT POUR LA DUREE"),                      endRecord,
    text(" DEMANDEE. ESSAYER UNE DUREE PLUS COURTE"),                           endRecord,
                                                                                endRecord,
    text(" FIN ANORMALE DU PROGRAMME !"),                                       endRecord,
                                                                                endRecord,
    // last record: empty
};

// The message goes to the console first, then into the results file; the
// request for Enter is for the user at the console only.
[[noreturn]] void stopWith(RecordLayout message, OutputChannel& results) {
    writeRecords(consoleChannel(), message);
    writeRecords(results, message);
    writeFreeForm(consoleChannel(), "TAPER RETURN POUR TERMINER LE PROGRAMME.");
    waitForEnter();
    // The stop message is the usual one, but the run did not succeed: the
    // exit status says so.
    stopRun(ExitStatus::abnormalEnd);
}

}  // namespace

void stopOnNegativeDepth(OutputChannel& results) { stopWith(negativeDepth, results); }

void stopOnCourant(OutputChannel& results) { stopWith(courant, results); }

void stopOnTimeStall(OutputChannel& results) { stopWith(timeStall, results); }

}  // namespace canal
