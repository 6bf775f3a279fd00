// The body every correlation shares, on the service frame: the call frame
// (Init and ChiudiConnessione as a balanced pair: a failed Init undoes what it
// did, so the counters never go negative), the own transaction, the standard
// ending and error capture, read, new, the save protocol with virtual instance
// steps at its marked points, the delete, the metadata operations and the
// document-archive entry. A correlation is a descriptor of data
// (correlation_descriptor.h) plus, where it has them, its instance steps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/correlation/correlation_descriptor.h"
#include "framework/table/service_frame.h"
#include "platform/ado/recordset.h"
#include "suite/interfaces/business_object.h"
#include "suite/interfaces/events.h"
#include "suite/interfaces/plugin_hooks.h"
#include "suite/interfaces/rights.h"
#include "suite/interfaces/validators.h"

namespace orv::framework {

// Save-action bits of a correlation save.
namespace corr {
inline constexpr int32_t kKeepCopies = 0x1;
inline constexpr int32_t kCheckRecord = 0x2;
inline constexpr int32_t kFillDetailKeys = 0x4;
inline constexpr int32_t kCheckKeys = 0x8;
inline constexpr int32_t kCheckRow = 0x10;
inline constexpr int32_t kCheckRowBookmark = 0x20;
inline constexpr int32_t kCheckTableAfterRows = 0x40;
inline constexpr int32_t kCheckCrossAfter = 0x80;
inline constexpr int32_t kCheckRowFirst = 0x100;
inline constexpr int32_t kCheckTableBefore = 0x200;
inline constexpr int32_t kCheckCrossBefore = 0x400;
inline constexpr int32_t kWrite = 0x800;
inline constexpr int32_t kRequery = 0x1000;
inline constexpr int32_t kCheckOnlyMark = 0x2000;  // no step of its own: marks the check-only word below

// The words callers hand. Every check and the write, with the mark: this
// exact value checks and writes nothing.
inline constexpr int32_t kValidateOnly = kCheckRecord | kFillDetailKeys | kCheckKeys | kCheckRow | kCheckRowBookmark |
                                         kCheckTableAfterRows | kCheckCrossAfter | kCheckRowFirst | kCheckTableBefore |
                                         kCheckCrossBefore | kWrite | kCheckOnlyMark;
static_assert(kValidateOnly == 12286);
// Every bit from kKeepCopies to kRequery but kCheckRow: the save of a record
// that another road creates or aligns.
inline constexpr int32_t kFullSave = kKeepCopies | kCheckRecord | kFillDetailKeys | kCheckKeys | kCheckRowBookmark |
                                     kCheckTableAfterRows | kCheckCrossAfter | kCheckRowFirst | kCheckTableBefore |
                                     kCheckCrossBefore | kWrite | kRequery;
static_assert(kFullSave == 8175);
// The save from XML: every check and the write, without kKeepCopies,
// kCheckKeys and kRequery.
inline constexpr int32_t kSaveFromXml = kCheckRecord | kFillDetailKeys | kCheckRow | kCheckRowBookmark |
                                        kCheckTableAfterRows | kCheckCrossAfter | kCheckRowFirst | kCheckTableBefore |
                                        kCheckCrossBefore | kWrite;
static_assert(kSaveFromXml == 4086);

// Rights an Init asks for.
inline constexpr int32_t kRead = 1, kModify = 2, kDelete = 4, kInsert = 8, kNone = 16;
}  // namespace corr

// The arguments and working state of one save.
struct SaveState {
    Variant& tr;
    Variant& arrayRs;  // the caller's recordset array
    bool attiva;
    int32_t azioneCaller;  // the action as passed
    int32_t azione;        // after the instance's adjustments
    Variant& errors;       // the caller's list
    Variant& warning;
    Variant& gestVal;
    Variant info;
    bool blockingWarnings;
    Variant& bag;

    int32_t statoMaster = 0;
    Variant eventiPlugIn;
    Variant tabelle;   // the table names
    Variant working;   // the working array (the caller's recordsets, re-read ones replacing them)
    Variant copies;    // copies with saKeepCopies, empty references otherwise
    Variant entries;   // the recordsets the caller passed in
    Variant own;       // the save's own error list
    Variant keys;      // the key values of the table being written
    int32_t azioneTabella = corr::kWrite;
    TransactionScope* tx = nullptr;  // the save's own transaction, begun when the record is written
    bool committed = false;
    bool arrays = false;  // the working and copies arrays exist
    bool copiesTaken = false;  // saKeepCopies made standalone copies
    // Set by an instance: a refused or failed save without copies hands back
    // the working recordsets rather than empty references.
    bool workingOnFailure = false;

    bool has(int32_t bit) const noexcept { return (azione & bit) == bit; }
};

// How a save stops before its closing step: refused by its checks or by
// blocking warnings; a table object that reported errors (`Reported`); a
// raised error or a later step's errors (`Failed`).
enum class SaveStop { None, Reported, Failed, Refused };
struct SaveFailure {
    SaveStop path;
};

class CorrelationFrame : public ServiceFrame {
public:
    // `services` lends the object cache for the construction only.
    // `entryRow`: the row value of the entries the frame adds for a raised
    // error (True for the subject and site correlations, -1 for the others).
    explicit CorrelationFrame(const CorrelationDescriptor& d, Services&& services = Services(),
                              Variant entryRow = Variant(true));
    ~CorrelationFrame() override;

    const CorrelationDescriptor& descriptor() const noexcept { return d_; }
    size_t tableCount() const noexcept { return d_.tables.size(); }

    // ObjectControl: an activation starts with no Init counted.
    void activate();

    // The call frame. `init` either completes or undoes every step it made
    // before raising; each completed init is matched by one close.
    void init(Variant& tr, Variant& info, Variant& bag, int32_t& modo, int32_t diritti);
    void chiudiConnessione(Variant& tr, int32_t modo, bool reset);

    // ICorrelation.
    Variant leggi(Variant& tr, const Variant& chiavi, const Variant& info, Variant& errori, Variant& warning,
                  bool bloccanti, Variant& bag, bool attiva);
    Variant nuovo(Variant& tr, const Variant& info, Variant& errori, Variant& warning, bool bloccanti, Variant& bag,
                  bool attiva);
    Variant salva(Variant& tr, Variant& arrayRs, bool attiva, int32_t azione, Variant& errori, Variant& warning,
                  Variant& gestVal, const Variant& info, bool bloccanti, Variant& bag);
    void cancella(Variant& tr, Variant& arrayRs, bool attiva, Variant& errori, Variant& warning, const Variant& info,
                  bool bloccanti, Variant& bag);
    Variant elencoTabelle(Variant& tr, const Variant& info, Variant& bag);
    int16_t posizioneTabella(const std::string& nome, Variant& tr, const Variant& info, Variant& bag);
    Variant elencoCampi(Variant& tr, const std::string& tabella, const Variant& info, Variant& bag);
    Variant campiChiave(Variant& tr, const std::string& tabella, const Variant& info, Variant& bag);

    // The document-archive entry: its identifier, or "" when the archive is off for the class.
    std::string documentale(Variant& tr, const Variant& info, Variant& recordsets, Variant& bag,
                            const std::string& operazione);
    // The validation-state object, made for the transaction when `gestInfo` holds none.
    void valorizzaDatiValuta(Variant& tr, Variant& gestInfo);

    // SQL texts: the base text of a table and part, and the cached text the operations use.
    std::string baseText(size_t table, SqlPart part) const;
    const std::string& cachedText(size_t table, SqlPart part) const { return texts_[table][idx(part)]; }
    void setCachedText(size_t table, SqlPart part, std::string text) {
        texts_[table][idx(part)] = std::move(text);
        composedStale_ = true;
    }
    // select + from + where, as the object holds them now.
    const std::string& readText(size_t table) const { return composed().read.at(table); }
    // Per table, select + from and a condition that reads no row: the shape of a new record's table.
    const std::vector<std::string>& emptyTexts() const { return composed().empty; }

    // The counters, for the object's own tests of the frame.
    int32_t numeroInit() const noexcept { return numeroInit_; }
    int16_t livello() const noexcept { return livello_; }
    // Whether the last save wrote its rows (committed them when it owned the transaction).
    bool lastSaveWritten() const noexcept { return written_; }

protected:
    friend class XmlEntryPoints;

    // ---- instance steps of the save ----
    virtual void adjustBeforeTrap(SaveState&) {}     // the action, before the trap
    virtual void adjustAfterInit(SaveState&) {}      // the action, once the rights are checked
    virtual void fillDetailKeys(SaveState&) {}       // with the detail-key action
    virtual void prepareBeforeChecks(SaveState&) {}  // before the row and table checks
    virtual void prepareRows(SaveState&) {}          // in the own transaction, before the hooks
    // Every table in array order; instances insert their steps between tables.
    virtual void writeTables(SaveState& s);
    // Right before a table object's Salva, the recordset marked for it.
    virtual void beforeTableCall(SaveState&, size_t, ado::Recordset&) {}
    // Whether the plug-ins' before-save hook runs ahead of the table writes.
    virtual bool callsBeforeSaveHook() const noexcept { return true; }
    // The first table of the second check pass (the earlier ones take only the first).
    virtual size_t secondPassFrom() const noexcept { return 0; }
    // Whether a new record's table `i` comes with a new row holding its defaults (the master always does).
    virtual bool newRowIn(size_t i) const noexcept { return i == 0; }
    // After the writing phase (also when it did not run), before the step after saving.
    virtual void afterWriting(SaveState&) {}
    // Whether the save and the delete end with the utilities' step after saving.
    virtual bool runsStepAfterSaving() const noexcept { return true; }
    // Whether a failure at the entry of a save or a delete (its event list,
    // its master recordset) is an entry of the error list rather than raised.
    virtual bool trapsEntry() const noexcept { return false; }
    // Whether the checks, the re-read keys and the write phase go by the rows
    // pending a write whatever filter the caller left on a recordset; detail
    // rows pending under a header that holds no row then refuse the save.
    virtual bool decidesByPendingRows() const noexcept { return false; }
    // Whether a failed read hands back an entry per table (each none) rather
    // than the single entry holding no recordset.
    virtual bool failedReadHoldsEveryTable() const noexcept { return false; }
    // ---- instance steps of read and new ----
    // After the table reads, before the after-read hook.
    virtual void completeRead(Variant& /*tr*/, const Variant& /*info*/, const Variant& /*chiavi*/,
                              Variant& /*working*/, Variant& /*errori*/, Variant& /*warning*/, bool /*bloccanti*/,
                              Variant& /*bag*/) {}
    // After the new record's tables, before the after-new hook; `inTransaction`
    // tells whether the operation runs in a transaction (its own or the caller's).
    virtual void completeNew(Variant& /*tr*/, const Variant& /*info*/, Variant& /*working*/, Variant& /*errori*/,
                             Variant& /*warning*/, bool /*bloccanti*/, Variant& /*bag*/, bool /*inTransaction*/) {}
    // ---- instance steps of the delete ----
    // In the transaction, before everything else the delete does there, with the
    // copies of the recordsets; true sends the delete down its failure road
    // (the step found errors in `errori`).
    virtual bool alignBeforeDelete(Variant& /*tr*/, const Variant& /*info*/, Variant& /*copies*/,
                                   Variant& /*errori*/, Variant& /*warning*/) {
        return false;
    }
    virtual void beforeDeleteHook(Variant&) {}             // before the hook, in the transaction
    // Whether the delete hands table `i`'s rows to its table object.
    virtual bool deletesTable(size_t) const noexcept { return true; }
    virtual void afterTableDeletes(Variant&, Variant&) {}  // the transaction, the copies
    // Once the table deletes left no error and no blocking warning: the rows
    // that belong to the record alone and that its recordsets did not hold,
    // those of every table the record's list deletes by the master's key.
    void deleteOwnRows(Variant& tr, Variant& copies);
    // ---- the first Init's text extension, and what the close undoes of it ----
    virtual void extendTexts();
    // Called by the close that brings the Init count to 0: what the first use built for the activation goes.
    virtual void firstUseEnded() {}
    // One table write: the pending rows of table `i` through its table object,
    // stopping the save when it reported errors. `keys` when given replaces
    // the key values the descriptor names for the re-read.
    void writeTable(SaveState& s, size_t i, const Variant* keys = nullptr);
    // Stops the save as a table object's reported errors do.
    void stopIfReported(SaveState& s);
    // An instance's own record operation under the frame of read and new: the
    // Init with `diritti`, a transaction of its own unless `attiva`, then
    // `body`, the standard ending and, for a raised error, one entry in `errori`.
    template <class Body>
    void recordOperation(Variant& tr, Variant& info, Variant& errori, Variant& warning, bool bloccanti, Variant& bag,
                         bool attiva, int32_t diritti, Body&& body) {
        runRecordOperation(tr, info, errori, warning, bloccanti, bag, attiva, diritti, [&](bool) { body(); });
    }

    // Recordset array helpers.
    static Ref<ado::Recordset> rsAt(const Variant& array, size_t i);
    static void setRsAt(Variant& array, size_t i, const Ref<ado::Recordset>& rs);
    static Variant newArray(size_t n);
    static bool showsNoRow(ado::Recordset& rs) { return rs.Bof() && rs.Eof(); }

    // The rows of `tables` whose `columns` hold the values that a master row of
    // the copies holds in its columns of the same names, as read: deleted
    // through the database service in the transaction.
    void deleteRowsOfMaster(Variant& tr, const Variant& copies, std::span<const std::string_view> columns,
                            std::span<const std::string_view> tables);

    // A check's error list appended to the save's own list.
    void appendCheck(SaveState& s, const Variant& result);
    bool blocking(const Variant& warning, bool bloccanti);

    validation::IclsVcCorrelazione& validator() { return *validator_; }
    Variant validatorObject() const { return Variant(validatorSdk_); }
    IBusinessObject& table(size_t i) { return *tables_[i]; }

private:
    static constexpr size_t idx(SqlPart p) noexcept { return static_cast<size_t>(p); }

    // One operation's hold on the frame: the init it made and its close.
    class Hold;
    // The standard ending of read and new.
    struct Ending;
    void gatherRights(Variant& tr, Variant& info);
    // The frame of read and new and of the instances' record operations:
    // `body` is told whether it runs in a transaction (its own or the
    // caller's); true unless it captured a raised error (the body's or the
    // end of its transaction's).
    bool runRecordOperation(Variant& tr, Variant& info, Variant& errori, Variant& warning, bool bloccanti,
                            Variant& bag, bool attiva, int32_t diritti, const std::function<void(bool)>& body);
    void buildTexts();

    // The phases of the save.
    Ref<ado::Recordset> prepareSave(SaveState& s);
    void openSave(SaveState& s, Hold& hold, ado::Recordset& master);
    void copyRecordsets(SaveState& s);
    void checkRecord(SaveState& s);
    void checkTables(SaveState& s);
    void writeRecord(SaveState& s);
    void raiseSaveEvents(SaveState& s);
    void afterSave(SaveState& s);
    // Detail rows pending under a header that holds no row would not be
    // written: the save is refused with an entry instead.
    void refuseDetailsWithoutHeader(SaveState& s);
    Variant failedSave(SaveState& s, Hold& hold, SaveStop stop);
    Variant endSave(SaveState& s, Hold& hold);
    // What the save and the delete share after their writes: the workflow
    // events of the record (the defined ones for `stato` and the plug-ins'),
    // raised when there are any, and the step after saving.
    void raiseEvents(Variant& tr, Variant& info, const Variant& listed, const Variant& referenced, bool salvataggio,
                     int32_t stato, Variant& recordsets, Variant& tabelle, Variant& plugInEvents, Variant& errori,
                     Variant& warning);
    void afterWrite(Variant& recordsets, Variant& errori, Variant& tr, const Variant& info);
    // The phases of the delete.
    struct DeleteState;
    void copyForDelete(DeleteState& d);
    void deleteRecord(DeleteState& d);
    void endDelete(DeleteState& d);

    const CorrelationDescriptor& d_;
    Ref<plugins::IclsPlugInManager> plugins_;
    Ref<events::IclsManager> events_;
    std::vector<Ref<IBusinessObject>> tables_;
    std::vector<std::vector<std::string>> keyColumns_;  // per table, the columns of its re-read key
    Ref<validation::IclsVcCorrelazione> validator_;
    Ref<IUnknown> validatorSdk_;
    Ref<rights::IclsAbilitazioniProfiliUtenti> rights_;

    std::vector<std::array<std::string, 3>> texts_;
    // The texts composed from texts_, made again after any change of theirs
    // rather than on every read and save.
    struct Composed {
        std::vector<std::string> read, empty;
    };
    const Composed& composed() const;
    mutable Composed composed_;
    mutable bool composedStale_ = true;
    int32_t numeroInit_ = 0;
    int16_t livello_ = 0;
    int32_t modoTransazione_ = -1;
    bool attivato_ = false;
    bool written_ = false;
};

}  // namespace orv::framework
