// ORVSystem.clsElabOpzioni: the run options of one processing, as far as the
// document archive uses them: the menu sub-item code (CodiceSubvoce, also
// named SubVoce) and the generic-archive object, created with the options and
// kept for their life; and what the job frame and the background-run
// utilities read and write of a job (late-bound members only): execution mode,
// report and query names, the job's class ProgIDs, print flags, the queue row
// and the stored job, with an XML form of the scalar members.
#pragma once

#include <string>

#include "platform/com/dispatch.h"
#include "suite/system/generic_archive.h"

namespace orv {

struct IclsElabOpzioni : IDispatch {
    static constexpr Guid iid = guid("{9B2E6C41-7A03-4D58-B1F2-3C8E5D7A9F20}");
    using Base = IDispatch;

    virtual std::string CodiceSubvoce() = 0;
    virtual void CodiceSubvoce(const std::string& v) = 0;
    virtual Ref<clsGenericArchive> ArchivioGenerico() = 0;

protected:
    ~IclsElabOpzioni() = default;
};

class clsElabOpzioni final : public DispatchObject<clsElabOpzioni, IclsElabOpzioni> {
public:
    static const ClassInfo& classInfo();

    std::string CodiceSubvoce() override { return subvoce_; }
    void CodiceSubvoce(const std::string& v) override { subvoce_ = v; }
    Ref<clsGenericArchive> ArchivioGenerico() override { return archivio_; }

    // The members the job frame and the background-run utilities use.
    struct Lavoro {
        int32_t esecuzione = 0, idElaborazione = 0;
        std::string desQueryUte, nomeReport, classeElabora, classeCorrelazione, classeMultiAzi, testoSenzaReport,
            datiElaborazione;
        bool usaGenericElab = false, omettiStampa = false, esitoStampa = true;
        // What a print/processing form sets for a run: printer, kind of entry,
        // copies, how the form and the print run, the group role (0 none, 1
        // drives a group processing, 2 called by one), run identifiers, the
        // output and archive choices and the two launch preparations.
        std::string nomeStampante, indTipoElab, nomeTestCase, elabGuid, elabGuidMultiAzi;
        int32_t numeroCopie = 1, modalitaEsecuzioneForm = 0, modalitaEsecuzioneStampa = 0, ruoloGruppo = 0,
                documentoArchivio = 0, valorePreparazione = 0, impostazioneStampa1 = 0, impostazioneStampa2 = 0;
        bool bkg = false, solaLettura = false, multiAzi = false, outputMultipli = false, archivia = false,
             usaUltimeImpoStampa = false, chiamanteForm = false;
        Variant oggettoGenericElab = Variant::nothing();
        // The time a scheduled run is due, taken from its schedule when it is
        // queued (not stored with the options); 0: at once.
        Date pianificata{};
    };
    Lavoro& lavoro() noexcept { return lavoro_; }
    // The XML form of the scalar members (sub-item included) and its load, all or nothing.
    std::string XmlElabOpzioni();
    void ImpostaDaXml(const std::string& xml);

private:
    Lavoro lavoro_;
    std::string subvoce_;
    Ref<clsGenericArchive> archivio_ = make<clsGenericArchive>();
};

}  // namespace orv
