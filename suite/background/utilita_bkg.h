// ORVUtilitaBKG.clsUtilitaBKG, the background-run utilities that the job
// frames call (late-bound), over tables of the company database:
//   PreparaElaborazione  stores a job's arguments (bags, formulas, parameters,
//                        where clause, SQL, flags, action word) as text in the
//                        run options (DatiElaborazione); the caller that queues
//                        a job calls it first
//   AccodaElaborazione   one row of SY_CODA_ELAB, state "Q", with the run
//                        options and the system information as XML and
//                        the schedule's time, if any, in UTC; the row's
//                        number goes to IdElaborazione
//   RicaricaElaborazione the job's arguments from its row, the action word
//                        with elabDaServerBKG; a damaged row raises, naming it
//   RegistraStato, ChiudiConErrori  one row of SY_STATO_ELAB per record (the
//                        codes, the action word, the first error); a record
//                        answers that the job goes on while it has no errors
//   VerificaAvvio        lets every start go on
//   PreparaPianificazione the background preparation of a form's launch: lets it go on
//   StampaEsporta        one trace line; the job's report, when it has one, as
//                        PDF and text (suite/print/report_printer.h) and a second line
//   AvviaMultiAzienda    the class the run options name (clsMultiAzi), when
//                        registered; otherwise an error entry naming it
// Objects held in a bag (references to live objects) have no stored form:
// the stored job keeps the bags' scalar entries only.
#pragma once

#include "platform/com/dispatch.h"

namespace orv::background {

class clsUtilitaBKG final : public DispatchObject<clsUtilitaBKG, IDispatch> {
public:
    static const ClassInfo& classInfo();
};

}  // namespace orv::background
