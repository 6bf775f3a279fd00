// The body every table object shares, on the service frame: the validation
// class taken at construction, the connection around each data operation, the
// error trap, the votes, the three reads, the save and the delete. A member
// with rules of its own derives from TableFrame and overrides `salva`,
// composing the save's phases, which stay available to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/table/service_frame.h"
#include "framework/table/table_member.h"
#include "platform/ado/recordset.h"

namespace orv::framework {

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

// The arguments and working state of one save.
struct SaveCall {
    Variant& transazione;
    Ref<ado::Recordset> rs;
    Variant& errors;
    int32_t azione;
    Variant& warning;
    const Variant& gestVal;
    const Variant& info;
    bool blockingWarnings;
    Variant filtroRequery;  // a member's own step may replace it
    const std::string& sqlRequery;
    Variant& bag;

    std::string utente;           // the saving user, from the system information
    Ref<ado::Recordset> result;   // what the save returns
    Ref<ado::Recordset> clone;    // the rows without the caller's filter, for the row checks

    bool has(int32_t bit) const noexcept { return (azione & bit) == bit; }
};

class TableFrame : public ServiceFrame {
public:
    // `services` lends the object cache for the construction only.
    TableFrame(const TableMember& member, const TableTexts& texts, Services&& services = Services());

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

protected:
    // The phases of the save, for members that insert steps of their own.
    void readUser(SaveCall& c);                // the saving user
    void runChecks(SaveCall& c);               // the record, row and table checks the action asks
    bool stopsBeforeWrite(const SaveCall& c);  // errors, or the check-only action
    bool writes(const SaveCall& c);            // no blocking warning, and the action writes
    void writeStretch(SaveCall& c);            // the batch write and the re-read
    void finish(SaveCall& c);                  // with errors the save returns the caller's rows
    // The template's save around `body`: the connection, the trap and the vote.
    Ref<ado::Recordset> saveFrame(SaveCall& c, void (*body)(TableFrame&, SaveCall&));
    static void standardBody(TableFrame& f, SaveCall& c);

    // The error raised again, its source grown by CR LF, the ProgID and `suffix`.
    [[noreturn]] void raiseAgain(const ComError& e, std::string_view suffix) const;

    bool warningsBlock(const Variant& warning, bool bloccanti);
    // A validation check returning an error array, appended to the caller's.
    void appendCheck(Variant& errori, Variant result);
    Variant callValidator(std::string_view name, std::span<Variant> args);

    const Variant& validator() const noexcept { return validator_; }

private:
    template <class Read>
    Ref<ado::Recordset> readBySql(Variant& transazione, Variant& errori, Read&& read);

    const TableMember& member_;
    const TableTexts& texts_;
    Variant validator_;
};

}  // namespace orv::framework
