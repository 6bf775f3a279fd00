// The body every table object shares: the services taken at construction, the
// connection frame around each data operation, the error trap, the votes, the
// three reads, the save (steps S1-S12) and the delete. A member with rules of
// its own derives from TableFrame and overrides `salva`, composing the
// numbered steps, which stay available to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "masterdata/tables/table_member.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_error.h"
#include "platform/complus/object_context.h"
#include "suite/db/database_service.h"
#include "suite/messages/message_service.h"
#include "suite/utilities/utility_service.h"

namespace orv::masterdata {

// Save-action bits a table object tests.
namespace save {
inline constexpr int32_t kValidaRecord = 0x2;
inline constexpr int32_t kValidaRiga = 0x10;
inline constexpr int32_t kValidaRigaBookmark = 0x20;
inline constexpr int32_t kValidaTabellaDopo = 0x40;
inline constexpr int32_t kValidaRigaPrima = 0x100;
inline constexpr int32_t kValidaTabellaPrima = 0x200;
inline constexpr int32_t kWrite = 0x800;
inline constexpr int32_t kRequery = 0x1000;
inline constexpr int32_t kCheckOnly = 0x2FFE;  // this exact value: every check, never a write
}  // namespace save

// The caller's connection, opened for one data operation and closed with the
// mode its open returned on every way out. With no transaction object nothing
// is opened or closed.
class Connection {
public:
    Connection(IclsDB& db, Variant& transazione) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();  // closes when `close` was not reached, swallowing its errors

    void open();   // a failing open leaves the mode 0, and the close still runs
    void close();  // once; later calls do nothing
    int32_t mode() const noexcept { return mode_; }

private:
    IclsDB& db_;
    Variant& transazione_;
    bool given_;
    bool closed_ = false;
    int32_t mode_ = 0;
};

// The arguments and working state of one save.
struct SaveCall {
    Variant& transazione;
    Ref<ado::Recordset> rs;
    Variant& errori;
    int32_t azione;
    Variant& warning;
    const Variant& gestVal;
    const Variant& info;
    bool bloccanti;
    Variant filtroRequery;  // a member's own step may replace it
    const std::string& sqlRequery;
    Variant& bag;

    std::string utente;           // S1
    Ref<ado::Recordset> result;   // what the save returns
    Ref<ado::Recordset> clone;    // S4: the rows without the caller's filter

    bool has(int32_t bit) const noexcept { return (azione & bit) == bit; }
};

class TableFrame {
public:
    TableFrame(const TableMember& member, const TableTexts& texts);
    TableFrame(const TableFrame&) = delete;
    TableFrame& operator=(const TableFrame&) = delete;
    virtual ~TableFrame();

    const TableMember& member() const noexcept { return member_; }
    const TableTexts& texts() const noexcept { return texts_; }

    Ref<ado::Recordset> leggiRecordsetVuoto(Variant& transazione, const Variant& info, const std::string& sql,
                                            Variant& errori, Variant& warning, bool bloccanti, Variant& bag);
    Ref<ado::Recordset> leggiRecords(Variant& transazione, const std::string& sql, const Variant& parametri,
                                     Variant& errori, Variant& warning, bool bloccanti);
    Ref<ado::Recordset> leggiRecordPerChiave(Variant& transazione, const Variant& chiavi);
    // The template's save; members with rules of their own replace it.
    virtual Ref<ado::Recordset> salva(SaveCall& call);
    void cancella(Variant& transazione, const Ref<ado::Recordset>& rs, Variant& errori, Variant& warning,
                  bool bloccanti);
    Variant elencoCampi();

    // ObjectControl.
    void activate();
    void deactivate();
    // SetComplete on the context held (none between a deactivation and the next activation).
    void voteComplete();

protected:
    // The numbered steps of the save, for members that insert steps of their own.
    void readUser(SaveCall& c);                // S1
    void runChecks(SaveCall& c);               // S3-S8
    bool stopsBeforeWrite(const SaveCall& c);  // S9: errors, or the check-only action
    bool writes(const SaveCall& c);            // S10
    void writeStretch(SaveCall& c);            // S11
    void finish(SaveCall& c);                  // S12's result rule
    // The template's save around `body` (S2, the trap, the close and the vote).
    Ref<ado::Recordset> saveFrame(SaveCall& c, void (*body)(TableFrame&, SaveCall&));
    static void standardBody(TableFrame& f, SaveCall& c);

    // The error trap's two fixed steps: the message text (numbers above
    // 0x80040000, signed) and one entry in the error array.
    std::string messageText(const ComError& e);
    void addEntry(Variant& errori, const ComError& e);
    // The error raised again, its source grown by CR LF, the ProgID and `suffix`.
    [[noreturn]] void raiseAgain(const ComError& e, std::string_view suffix) const;

    bool warningsBlock(const Variant& warning, bool bloccanti);
    // A validation check returning an error array, appended to the caller's.
    void appendCheck(Variant& errori, Variant result);
    Variant callValidator(std::string_view name, std::span<Variant> args);

    // A new object in the caller's activity, through the object context held
    // (by ProgID when the object holds none, between activations).
    Variant createInstance(std::string_view progId);

    IclsDB& db() { return *db_; }
    IclsUtilitaAppMTS& util() { return *util_; }
    IclsMsgAppMTS& msg() { return *msg_; }
    const Variant& validator() const noexcept { return validator_; }

private:
    template <class Read>
    Ref<ado::Recordset> readBySql(Variant& transazione, Variant& errori, Read&& read);

    const TableMember& member_;
    const TableTexts& texts_;
    Ref<complus::ObjectContext> context_;
    Variant cache_;
    Ref<IclsDB> db_;
    Ref<IclsUtilitaAppMTS> util_;
    Ref<IclsMsgAppMTS> msg_;
    Variant validator_;
};

// A ComError of whatever was thrown (a C++ failure becomes error 5 with its text).
ComError currentError();

}  // namespace orv::masterdata
