// The customer's steps on its own recordsets: the detail keys, the foreign
// account number shown whole and split back, the numbering of the
// declarations of intent, the balance rebuild and the main-bank row.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "framework/correlation/record_fields.h"
#include "masterdata/customers/customer_correlation.h"
#include "masterdata/details/foreign_account.h"
#include "platform/com/vb.h"
#include "suite/interfaces/declaration_number.h"

namespace orv::masterdata {

using namespace orv::framework;

using namespace customer_data;

namespace {

// Null and the empty text alike, as text.

using foreign_account::isForeign;

// The place of `rs` (a row, or past either end), put back on every way out.
class Position {
public:
    explicit Position(ado::Recordset& rs) : rs_(rs), eof_(rs.Eof()), bof_(rs.Bof()) {
        if (!eof_ && !bof_) bookmark_ = rs.Bookmark();
    }
    Position(const Position&) = delete;
    Position& operator=(const Position&) = delete;
    ~Position() {
        try {
            if (eof_) {
                rs_.MoveLast();
                rs_.MoveNext();
            } else if (bof_) {
                rs_.MoveFirst();
                rs_.MovePrevious();
            } else {
                rs_.setBookmark(bookmark_);
            }
        } catch (...) {  // a row deleted meanwhile has no place to return to
        }
    }

private:
    ado::Recordset& rs_;
    bool eof_, bof_;
    Variant bookmark_;
};

// The main bank's columns on the record and on its row among the bank rows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kCompared = {{
    {"cod_banca1", "cod_banca"}, {"cod_agenzia1", "cod_agenzia"}, {"sig_ccbanc1", "sig_ccbanc"}}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kAccountParts = {{
    {"sig_iban1", "sig_iban"}, {"sig_bban1", "sig_bban"}}};

// The main-bank row the alignment takes, current in a clone of `banche`
// filtered on the main banks (no row when none is flagged): one the caller
// added, before the stored ones; else the first in order.
Ref<ado::Recordset> mainBankRow(ado::Recordset& banche) {
    Ref<ado::Recordset> row = banche.Clone(-1);
    row->setFilter(Variant("flg_banca_princ = '1'"));
    if (row->Bof() && row->Eof()) return row;
    for (row->MoveFirst(); !row->Eof(); row->MoveNext())
        if ((row->Status() & ado::adRecNew) != 0) return row;
    row->MoveFirst();
    return row;
}

}  // namespace

void CustomerFrame::valorizzaChiaviDettaglio(Variant& recordsets) {
    // The key of the master's first row, read once: the details' writes leave it as it is.
    Ref<ado::Recordset> masterRs = rsAt(recordsets, kMaster);
    Ref<ado::Recordset> m = masterRs ? masterRs->Clone(-1) : Ref<ado::Recordset>();
    const bool keyed = m && !showsNoRow(*m);
    Variant kind, code;
    if (keyed) {
        m->MoveFirst();
        kind = field(*m, "ind_clifor");
        code = field(*m, "cod_clifor");
    }
    for (size_t i = kPiacont; keyed && i <= kBanche; ++i) {
        Ref<ado::Recordset> detailRs = rsAt(recordsets, i);
        if (!detailRs) continue;
        Ref<ado::Recordset> d = detailRs->Clone(-1);
        if (showsNoRow(*d)) continue;
        for (d->MoveFirst(); !d->Eof(); d->MoveNext()) {
            if (util().TestoVuoto(field(*d, "cod_clifor"))) setField(*d, "cod_clifor", code);
            if (util().TestoVuoto(field(*d, "ind_clifor"))) setField(*d, "ind_clifor", kind);
        }
    }
    // The progressive totals always follow the record's key.
    Ref<ado::Recordset> progRs = rsAt(recordsets, kProg);
    if (!progRs) return;
    Ref<ado::Recordset> p = progRs->Clone(-1);
    if (showsNoRow(*p)) return;
    if (!masterRs) throw vbError(vberr::ObjectVariableNotSet, "the CO_CLIFOR recordset");
    if (!keyed) throw ComError(3021, "Either BOF or EOF is True, or the current record has been deleted.");
    p->MoveFirst();
    setField(*p, "ind_clifor", kind);
    setField(*p, "cod_clifor", code);
}

void CustomerFrame::componiContoEstero(ado::Recordset& rs, std::string_view iban, std::string_view bban) {
    if (showsNoRow(rs)) return;
    Position keep(rs);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        if (foreign_account::isForeign(rs)) foreign_account::compose(rs, iban, bban);
}

void CustomerFrame::scomponiContoEstero(ado::Recordset& rs, std::string_view iban, std::string_view bban,
                                        Variant& errori) {
    if (showsNoRow(rs)) return;
    Position keep(rs);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        if (!foreign_account::isForeign(rs)) continue;
        // A number the two columns cannot hold is refused, not dropped.
        if (auto refused = foreign_account::split(rs, iban, bban))
            util().AggiungiErrore(errori, vberr::InvalidCall, *refused, std::string(descriptor().progId),
                                  "cod_conto_estero", Variant(int32_t{-1}), Variant(int32_t{0}));
    }
}

void CustomerFrame::numeraDichiarazioniIntento(ado::Recordset& rs, Variant& tr, Variant& errori) {
    auto numbers = createInstance("ORVBGProgr.clsCrProgrDicInt").asObject<numbering::IclsCrProgrDicInt>();
    if (!numbers) throw vbError(vberr::ObjectVariableNotSet, "ORVBGProgr.clsCrProgrDicInt");
    if (showsNoRow(rs)) return;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const Variant anno = field(rs, "num_anno");
        if (util().NumeroVuoto(anno) || vb::CDbl(anno) == 0) continue;
        const Variant kind = field(rs, "ind_clifor");
        Variant chiave(SafeArray::of({kind, anno}));
        const std::string_view column = vb::textOf(kind) == "C" ? "prg_dich_dest" : "prg_dich_em";
        const Variant current = field(rs, column);
        const int32_t numero = util().NumeroVuoto(current) ? 0 : vb::CLng(current);
        setField(rs, column, Variant(numbers->NumeroDichiarazione(chiave, numero, tr, errori, Variant(int32_t{0}))));
    }
    rs.MoveFirst();
}

void CustomerFrame::ricostruisciSaldi(Variant& tr, Variant& recordsets) {
    Ref<ado::Recordset> master = rsAt(recordsets, kMaster);
    if (!master) throw vbError(vberr::ObjectVariableNotSet, "the CO_CLIFOR recordset");
    Variant valori(SafeArray::of({Variant("0"), Variant(Null{}), field(*master, "ind_clifor"),
                                  field(*master, "cod_clifor")}));
    Variant direzioni(SafeArray::of({Variant(int32_t{1}), Variant(int32_t{1}), Variant(int32_t{1}),
                                     Variant(int32_t{1})}));
    db().EseguiStoredProcedure(tr, "P_CG_RICOSTRUISCI", valori, direzioni, 0);
}

void CustomerFrame::allineaBancaPrincipale(ado::Recordset& master, ado::Recordset& banche) {
    Ref<ado::Recordset> row = mainBankRow(banche);
    if (!showsNoRow(*row) && (row->Status() & ado::adRecNew) != 0) {
        // A main bank the caller added takes the place of the stored one,
        // which stays as an ordinary account: one main bank per record.
        Ref<ado::Recordset> stored = banche.Clone(-1);
        if (!showsNoRow(*stored))
            for (stored->MoveFirst(); !stored->Eof(); stored->MoveNext()) {
                if ((stored->Status() & (ado::adRecNew | ado::adRecDeleted)) != 0) continue;
                if (vb::textOf(field(*stored, "flg_banca_princ")) == "1")
                    setField(*stored, "flg_banca_princ", Variant("0"));
            }
    }
    if (showsNoRow(*row)) {
        row->AddNew();
        setField(*row, "guid_banche", Variant(util().NuovoGuid()));
        setField(*row, "ind_clifor", field(master, "ind_clifor"));
        setField(*row, "cod_clifor", field(master, "cod_clifor"));
        setField(*row, "flg_banca_princ", Variant("1"));
        setField(*row, "flg_default", Variant("1"));
        setField(*row, "cod_tipo_pag", Variant(Null{}));
    }
    // The account columns follow the record when the bank, branch or account
    // changed, and when only the IBAN or BBAN did: no stale copy stays behind.
    bool differs = false;
    for (const auto& [own, copy] : kCompared) differs = differs || vb::textOf(field(master, own)) != vb::textOf(field(*row, copy));
    for (const auto& [own, copy] : kAccountParts)
        differs = differs || vb::textOf(field(master, own)) != vb::textOf(field(*row, copy));
    if (differs) {
        for (const auto& [own, copy] : kCompared) setField(*row, copy, field(master, own));
        for (const auto& [own, copy] : kAccountParts) setField(*row, copy, field(master, own));
    }
    setField(*row, "flg_cc_estero", field(master, "flg_cc_estero"));
    if (isForeign(*row)) {
        for (const auto& [own, copy] : kAccountParts) setField(*row, copy, field(master, own));
    } else if (vb::textOf(row->Fields(Variant("flg_cc_estero")).OriginalValue()) == "1") {
        for (const auto& [own, copy] : kAccountParts) setField(*row, copy, Variant(Null{}));
    }
    bool noBank = true;
    for (const auto& [own, copy] : kCompared) noBank = noBank && vb::textOf(field(master, own)).empty();
    if (noBank) row->Delete();
}

void CustomerFrame::seguiBancaPrincipale(ado::Recordset& master, ado::Recordset& banche, Variant& errori) {
    if (showsNoRow(master)) return;
    // Every bank row, whatever filter the read left on them.
    Ref<ado::Recordset> rows = banche.Clone(-1);
    rows->setFilter(ado::adFilterNone);
    struct Flagged {
        Variant bookmark;
        std::string guid;
        bool moved;    // the caller set the flag: a row added, or one read without it
        bool touched;  // the caller wrote the row
    };
    std::vector<Flagged> flagged;
    if (!showsNoRow(*rows))
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
            const int32_t status = rows->Status();
            if ((status & ado::adRecDeleted) != 0 || vb::textOf(field(*rows, "flg_banca_princ")) != "1") continue;
            const bool added = (status & ado::adRecNew) != 0;
            const bool moved = added || vb::textOf(rows->Fields(Variant("flg_banca_princ")).OriginalValue()) != "1";
            flagged.push_back({rows->Bookmark(), vb::textOf(field(*rows, "guid_banche")), moved,
                               added || (status & ado::adRecModified) != 0});
        }
    const auto refuse = [&](const std::string& text) {
        util().AggiungiErrore(errori, vberr::InvalidCall, text, std::string(descriptor().progId), "flg_banca_princ",
                              Variant(int32_t{-1}), Variant(int32_t{0}));
    };
    std::vector<const Flagged*> moved;
    for (const Flagged& f : flagged)
        if (f.moved) moved.push_back(&f);
    // Two main banks the caller asks for, or a stored one it kept beside the one it flagged.
    const bool keptBeside = !moved.empty() && std::any_of(flagged.begin(), flagged.end(), [](const Flagged& f) {
        return !f.moved && f.touched;
    });
    if (moved.size() > 1 || keptBeside || (moved.empty() && flagged.size() > 1)) {
        std::string names;
        for (const Flagged& f : flagged) names += (names.empty() ? "" : ", ") + f.guid;
        refuse("Le banche " + names +
               " sono indicate tutte come banca principale (flg_banca_princ = '1'): il cliente/fornitore ha una "
               "sola banca principale");
        return;
    }
    if (moved.empty()) return;
    // The flagged row becomes the main bank: the record's main bank follows it,
    // unless the caller gave the record another main bank at the same time.
    rows->setBookmark(moved.front()->bookmark);
    for (const auto& [own, copy] : kCompared) {
        const Variant given = field(master, own);
        const bool changed = vb::textOf(given) != vb::textOf(master.Fields(Variant(own)).OriginalValue());
        if (changed && vb::textOf(given) != vb::textOf(field(*rows, copy))) {
            refuse("La banca " + moved.front()->guid +
                   " e' indicata come banca principale, ma il cliente/fornitore indica un'altra banca principale "
                   "(cod_banca1, cod_agenzia1, sig_ccbanc1)");
            return;
        }
    }
    for (const auto& [own, copy] : kCompared) setField(master, own, field(*rows, copy));
    for (const auto& [own, copy] : kAccountParts) setField(master, own, field(*rows, copy));
    setField(master, "flg_cc_estero", field(*rows, "flg_cc_estero"));
    // The main bank that was stays as an ordinary account.
    for (const Flagged& f : flagged) {
        if (f.moved) continue;
        rows->setBookmark(f.bookmark);
        setField(*rows, "flg_banca_princ", Variant("0"));
    }
}

void CustomerFrame::refuseUnkeptMainBank(ado::Recordset& master, ado::Recordset& banche, Variant& errori) {
    if (showsNoRow(master)) return;
    for (const auto& [own, copy] : kCompared)
        if (!vb::textOf(field(master, own)).empty()) return;
    Ref<ado::Recordset> row = mainBankRow(banche);
    if (showsNoRow(*row) || (row->Status() & ado::adRecNew) == 0) return;
    util().AggiungiErrore(errori, vberr::InvalidCall,
                          "La banca principale " + vb::textOf(field(*row, "guid_banche")) +
                              " non puo' essere salvata: il cliente/fornitore non ha banca principale "
                              "(cod_banca1, cod_agenzia1 e sig_ccbanc1 vuoti)",
                          std::string(descriptor().progId), "flg_banca_princ", Variant(int32_t{-1}),
                          Variant(int32_t{0}));
}

}  // namespace orv::masterdata
