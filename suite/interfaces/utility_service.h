// The application utilities' interface {29003FFB-D43B-4344-AECE-E817139D053B},
// as business objects call it typed (late-bound callers reach the same
// operations by name): error and warning lists, emptiness tests, recordset
// and row copies, column values, new identifiers, module tests, the session
// objects built from a transaction, the document archive and the save steps.
// A list argument that is not a list raises 13.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"

namespace orv {

struct IclsUtilitaAppMTS : IDispatch {
    static constexpr Guid iid = guid("{29003FFB-D43B-4344-AECE-E817139D053B}");
    using Base = IDispatch;

    // True when the list holds at least one entry; a list left out holds none.
    virtual bool EsistonoErrori(const Variant& errori) = 0;
    virtual bool EsistonoWarning(const Variant& warning) = 0;
    // One entry at the end of the list: number, text, source, field and the two last arguments as given.
    virtual void AggiungiErrore(Variant& errori, int32_t numero, const std::string& descrizione,
                                const std::string& sorgente, const std::string& campo, const Variant& riga,
                                const Variant& valore) = 0;
    // The same for a warning; the text comes before the number.
    virtual void AggiungiWarning(Variant& warning, const std::string& descrizione, int32_t numero,
                                 const std::string& sorgente, const std::string& campo, const Variant& riga,
                                 const Variant& valore) = 0;
    // The entries of `sorgente`, in order, at the end of `destinazione`.
    virtual void AccodaErrori(Variant& destinazione, const Variant& sorgente) = 0;
    // The same for warnings; the flag changes nothing here.
    virtual void AccodaWarning(Variant& destinazione, const Variant& sorgente, bool flag) = 0;

    // True for Missing, Empty, Null and the empty text. The other tests of the
    // suite's callers share this rule.
    virtual bool ValoreVuoto(const Variant& valore) = 0;
    bool TestoVuoto(const Variant& v) { return ValoreVuoto(v); }
    bool NumeroVuoto(const Variant& v) { return ValoreVuoto(v); }
    bool DataVuota(const Variant& v) { return ValoreVuoto(v); }
    bool StringaNulla(const Variant& v) { return ValoreVuoto(v); }
    bool InteroLungoNullo(const Variant& v) { return ValoreVuoto(v); }
    // True for Missing, Empty, Null, "" and an array without elements; 13 for any other non-array.
    virtual bool VettoreVuoto(const Variant& vettore) = 0;

    // `copia` := a standalone copy of `sorgente` (Nothing for Nothing).
    virtual void CopiaRecordset(const Variant& sorgente, Variant& copia, int32_t opzione, const std::string& testo) = 0;
    // Every column of the source row that the target row's table has reaches the target row.
    virtual void CopiaRecord(const Variant& rsSorgente, const Variant& bookmarkSorgente, const Variant& rsDestinazione,
                             const Variant& bookmarkDestinazione, const std::string& tabella) = 0;
    // A new GUID text, braced and in upper case.
    virtual std::string NuovoGuid() = 0;

    // The current row of `recordset` takes the defaults: row 0 of `valori`
    // names the columns, row 1 holds their values. The flag changes nothing.
    virtual void ApplicaValoriDefault(Variant& recordset, const Variant& valori, bool flag) = 0;
    // The new rows of every recordset take the SDK defaults of a keyed
    // collection ("column" or "TABLE.column" keys) in their empty columns.
    virtual void ApplicaValoriDefaultSdk(Variant& recordsets, const Variant& valori) = 0;
    // The current row's column `campo` takes `valore`; the recordset stays the caller's.
    virtual void ValorizzaCampoRecordset(Variant& recordset, const Variant& valore, const std::string& campo) = 0;
    // Column `campo` of every row of every recordset in the array takes `valore`.
    virtual void ValorizzaCampoArrayRecordset(Variant& recordsets, const Variant& valore,
                                              const std::string& campo) = 0;
    // The current date and time, to the second.
    virtual Date DataOraCorrente(const Variant& infoSystem) = 0;
    // 1 when the code of `tabella` whose obsolescence date is `datObsoleto` is
    // obsolete on the reference day (today for 0), else 0.
    virtual int32_t CodiceObsoleto(Variant& transazione, const std::string& tabella, const Variant& datObsoleto,
                                   const Variant& datRiferimento, const std::string& etichetta) = 0;

    // True when any module of the "|"-list `moduli` is active for the company
    // of the system information (built and handed back when Nothing).
    virtual bool ModuloAttivo(const std::string& moduli, Variant& infoSystem) = 0;
    // The system information filled for the transaction (a new one when Nothing).
    virtual void ValorizzaInfoSystem(Variant& infoSystem, Variant& transazione, const Variant& recordset) = 0;
    // The same, with the transaction first; the flag and the object change nothing.
    virtual void ValorizzaInfoSystemDaTransazione(Variant& transazione, Variant& infoSystem, bool flag,
                                                  const Variant& oggetto) = 0;
    // `gestVal` := a new currency and validation-state object for the transaction.
    virtual void ValorizzaGestVal(Variant& gestVal, Variant& transazione) = 0;

    // Whether the document archive is active for the class `progId`; `codice`
    // gets the sub-item code it is archived under.
    virtual bool ArchivioDocumentaleAttivo(Variant& transazione, Variant& infoSystem, const std::string& progId,
                                           std::string& codice) = 0;
    // Fills the generic archive of the run options from the record.
    virtual void ValorizzaArchivioGenerico(Variant& opzioni, Variant& transazione, const Variant& infoSystem,
                                           const Variant& recordsets, const Variant& campiChiave) = 0;
    // Writes one entry into DO_ELABORAZIONI in the caller's transaction.
    virtual void InserisciElaborazioneArchivio(Variant& transazione, const Variant& infoSystem, const std::string& id,
                                               std::string& primoTesto, std::string& dati,
                                               const std::string& descrizione, const std::string& tipoArchivio,
                                               const std::string& note, Variant& objectParam,
                                               const std::string& operazione, const std::string& secondoTesto) = 0;
    // The step after the commit of an archived save or delete; problems come back in the lists.
    virtual void PassoDopoCommit(Variant& transazione, const Variant& infoSystem, const std::string& id,
                                 Variant& errori, Variant& warning, bool transazioneAttiva) = 0;

    // The hand-over of the working recordsets before the checks.
    virtual void PassoPrimaDeiControlli(Variant& recordsets) = 0;
    // The step after a save; problems come back in `errori`, `messaggi` gets
    // the message service the caller keeps from then on.
    virtual void PassoDopoSalvataggio(Variant& recordsets, Variant& errori, Variant& transazione,
                                      const Variant& infoSystem, const Variant& tabelle, Variant& messaggi,
                                      int32_t opzione, bool& flag) = 0;
    // One valid select-list item that the balance texts splice after ",  ".
    virtual std::string CampiSelectAggiuntivi() = 0;
    // Whether subjects are handed to the second system: the per-user setting
    // "SincronizzazioneAnagrafica" of section "Anagrafica" under
    // "ORV Software\ORVUtilitaAppMTS", "1" for on; off when it is missing.
    virtual bool SincronizzazioneAnagraficaAttiva() = 0;

protected:
    ~IclsUtilitaAppMTS() = default;
};

}  // namespace orv
