// ORVUtilitaAppMTS.clsUtilitaAppMTS and ORVUtilitaMTS.clsUtilitaMTS: one
// implementation of the application utilities under two classes (each with
// its own ProgID and CLSID, the same member table). Stateless: instances may
// be shared freely.
#pragma once

#include "suite/db/transaction.h"
#include "suite/interfaces/utility_service.h"
#include "suite/utilities/company_modules.h"
#include "suite/utilities/document_archive.h"
#include "suite/utilities/error_list.h"
#include "suite/utilities/obsolete_code.h"
#include "suite/utilities/row_values.h"
#include "suite/utilities/save_steps.h"
#include "suite/utilities/validation_state.h"

namespace orv::utilities {

struct AppNames {
    static constexpr const char* className = "clsUtilitaAppMTS";
    static constexpr const char* progId = "ORVUtilitaAppMTS.clsUtilitaAppMTS";
    static constexpr Guid clsid = guid("{7A41C2D9-3E58-4B06-9F1D-2C84E5A6B701}");
    static constexpr Guid dispIid = IclsUtilitaAppMTS::iid;
};
struct GeneralNames {
    static constexpr const char* className = "clsUtilitaMTS";
    static constexpr const char* progId = "ORVUtilitaMTS.clsUtilitaMTS";
    static constexpr Guid clsid = guid("{7A41C2D9-3E58-4B06-9F1D-2C84E5A6B702}");
    static constexpr Guid dispIid = guid("{7A41C2D9-3E58-4B06-9F1D-2C84E5A6B703}");
};

// The operations, shared by both classes.
class Utilities {
public:
    static bool esistono(const Variant& list);
    static void aggiungi(Variant& list, int32_t numero, const std::string& descrizione, const std::string& sorgente,
                         const std::string& campo, const Variant& riga, const Variant& valore);
    static void accoda(Variant& destinazione, const Variant& sorgente);
    static bool valoreVuoto(const Variant& v);
    static bool vettoreVuoto(const Variant& v);
    static void copiaRecordset(const Variant& sorgente, Variant& copia);
    static void copiaRecord(const Variant& rsSorgente, const Variant& bmSorgente, const Variant& rsDestinazione,
                            const Variant& bmDestinazione, const std::string& tabella);
    static std::string nuovoGuid();
};

template <class Self>
ClassInfo utilityClassInfo(const char* className, const char* progId, Guid clsid, Guid dispIid);

template <class Names>
class UtilityObject final : public DispatchObject<UtilityObject<Names>, IclsUtilitaAppMTS> {
public:
    static constexpr Guid clsid = Names::clsid;
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            utilityClassInfo<UtilityObject>(Names::className, Names::progId, Names::clsid, Names::dispIid);
        return info;
    }

    bool EsistonoErrori(const Variant& l) override { return Utilities::esistono(l); }
    bool EsistonoWarning(const Variant& l) override { return Utilities::esistono(l); }
    void AggiungiErrore(Variant& l, int32_t n, const std::string& d, const std::string& s, const std::string& c,
                        const Variant& r, const Variant& v) override {
        Utilities::aggiungi(l, n, d, s, c, r, v);
    }
    void AggiungiWarning(Variant& l, const std::string& d, int32_t n, const std::string& s, const std::string& c,
                         const Variant& r, const Variant& v) override {
        Utilities::aggiungi(l, n, d, s, c, r, v);
    }
    void AccodaErrori(Variant& d, const Variant& s) override { Utilities::accoda(d, s); }
    void AccodaWarning(Variant& d, const Variant& s, bool) override { Utilities::accoda(d, s); }
    bool ValoreVuoto(const Variant& v) override { return Utilities::valoreVuoto(v); }
    bool VettoreVuoto(const Variant& v) override { return Utilities::vettoreVuoto(v); }
    void CopiaRecordset(const Variant& s, Variant& c, int32_t, const std::string&) override {
        Utilities::copiaRecordset(s, c);
    }
    void CopiaRecord(const Variant& rs, const Variant& bs, const Variant& rd, const Variant& bd,
                     const std::string& t) override {
        Utilities::copiaRecord(rs, bs, rd, bd, t);
    }
    std::string NuovoGuid() override { return Utilities::nuovoGuid(); }

    void ApplicaValoriDefault(Variant& rs, const Variant& valori, bool) override { applyDefaults(rs, valori); }
    void ApplicaValoriDefaultSdk(Variant& rss, const Variant& valori) override { applySdkDefaults(rss, valori); }
    void ValorizzaCampoRecordset(Variant& rs, const Variant& v, const std::string& campo) override {
        writeColumn(rs, v, campo);
    }
    void ValorizzaCampoArrayRecordset(Variant& rss, const Variant& v, const std::string& campo) override {
        writeColumnAll(rss, v, campo);
    }
    Date DataOraCorrente(const Variant&) override { return currentDateTime(); }
    int32_t CodiceObsoleto(Variant&, const std::string&, const Variant& datObsoleto, const Variant& datRiferimento,
                           const std::string&) override {
        return obsoleteCode(datObsoleto, datRiferimento);
    }

    bool ModuloAttivo(const std::string& moduli, Variant& info) override { return moduleActive(moduli, info); }
    void ValorizzaInfoSystem(Variant& info, Variant& trx, const Variant&) override { fillInfoSystem(info, trx); }
    void ValorizzaInfoSystemDaTransazione(Variant& trx, Variant& info, bool, const Variant&) override {
        fillInfoSystem(info, trx);
    }
    void ValorizzaGestVal(Variant& gestVal, Variant& trx) override {
        db::transactionOf(trx);  // 91 without a transaction, 13 for another object
        gestVal.assign(Variant(make<clsDatiValuta>()));
    }

    bool ArchivioDocumentaleAttivo(Variant& trx, Variant& info, const std::string& progId,
                                   std::string& codice) override {
        return archiveActive(trx, info, progId, codice);
    }
    void ValorizzaArchivioGenerico(Variant& opzioni, Variant&, const Variant&, const Variant& rss,
                                   const Variant& chiavi) override {
        fillGenericArchive(opzioni, rss, chiavi);
    }
    void InserisciElaborazioneArchivio(Variant& trx, const Variant& info, const std::string& id, std::string& primo,
                                       std::string& dati, const std::string&, const std::string& tipo,
                                       const std::string&, Variant&, const std::string& operazione,
                                       const std::string& secondo) override {
        insertArchiveEntry(trx, info, ArchiveEntry{id, tipo, primo, secondo, dati, operazione});
    }
    void PassoDopoCommit(Variant& trx, const Variant&, const std::string& id, Variant& errori, Variant& warning,
                         bool) override {
        (void)entryCount(warning);  // 13 for a value that is not a list
        afterCommit(trx, id, errori);
    }

    void PassoPrimaDeiControlli(Variant& rss) override { beforeChecks(rss); }
    void PassoDopoSalvataggio(Variant& rss, Variant& errori, Variant&, const Variant&, const Variant& tabelle,
                              Variant& messaggi, int32_t, bool& flag) override {
        afterSave(rss, errori, tabelle, messaggi, flag);
    }
    std::string CampiSelectAggiuntivi() override { return extraSelectItem(); }
    bool SincronizzazioneAnagraficaAttiva() override { return subjectSyncOn(); }
};

using clsUtilitaAppMTS = UtilityObject<AppNames>;
using clsUtilitaMTS = UtilityObject<GeneralNames>;

}  // namespace orv::utilities
