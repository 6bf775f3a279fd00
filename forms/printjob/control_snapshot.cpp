/*
 * Keeps a copy of the state of a window's fields and lays the user's configured layout over it.
 * The copy is taken first and pairs entries with wrappers by slot and name. Applying a layout may
 * first put that copy back, so that one layout does not pile up on the previous one, and then goes
 * through the rows, sending them to a list control or to a field wrapper. The two parsers at the
 * end decide whether a list's query text may run and turn a default's text into a date. The flag
 * layoutApplied carries over from one layout to the next.
 */
#include "forms/printjob/control_snapshot.h"

#include <cctype>

#include "platform/com/safe_array.h"
#include "platform/com/vb.h"
#include "suite/grids/grids.h"

namespace orv::printjob {
namespace {

using forms::FieldWrapper;
using forms::WrapperKind;

// Runs one step; a failing step is skipped.
template <class F>
void step(F&& f) {
    // Only a ComError is swallowed; an exception of another type still leaves the caller.
    try {
        f();
    } catch (const ComError&) {
    }
}

std::string col(const Ref<ado::Recordset>& rs, const char* name) { return vb::textOf(rs->Fields(Variant(name)).Value()); }

void restore(const WrapperSlots& wrappers, const std::vector<SnapshotEntry>& entries) {
    for (size_t i = 0; i < wrappers.size(); ++i) {
        FieldWrapper* w = wrappers[i].get();
        if (!w) continue;
        // The unlocking comes before the name check, so a wrapper without a matching entry is
        // unlocked too.
        step([&] { setBloccato(*w, false); });
        if (i >= entries.size() || entries[i].name != w->Name()) continue;
        const SnapshotEntry& e = entries[i];
        step([&] {
            w->control().setEnabled(e.enabled);
            w->control().setVisible(e.visible);
        });
        if (w->kind() == WrapperKind::Label) continue;
        // A step of its own, so that a control refusing Enabled or Visible still gets its value
        // back.
        step([&] {
            setAndAct(*w, w->kind() == WrapperKind::Check ? ValueMember::Value : ValueMember::Valore, e.value,
                      w->kind() == WrapperKind::Edit);
        });
    }
}

// A list control's elements from the layout's query, which runs read-only; a
// text that is no single SELECT, or a query the engine refuses, fills nothing
// and is reported. Another kind of control runs no query.
void fillList(forms::Control& c, const Ref<ado::Recordset>& rs, const LayoutSource& source) {
    // These two flags are laid before the cast, so they also reach a control that is not a list.
    if (col(rs, "flg_disabilitato") == "1") c.setEnabled(false);
    if (col(rs, "flg_invisibile") == "1") c.setVisible(false);
    auto* lista = dynamic_cast<grids::ORVSelezione*>(&c);
    if (!lista || !source.query) return;
    const std::string sql = col(rs, "des_valore_default");
    auto rifiuta = [&](int32_t numero, const std::string& motivo) {
        if (source.rifiutata) source.rifiutata(c.name(), numero, motivo);
    };
    if (!isSingleSelect(sql)) {
        rifiuta(kQueryElencoRifiutata, "la query dell'elenco deve essere una sola SELECT");
        return;
    }
    Ref<ado::Recordset> result;
    try {
        result = source.query(sql);
    } catch (const ComError& e) {
        rifiuta(e.number(), e.description());
        return;
    }
    std::vector<Variant> elements;
    // An element is code, text, a True flag and its position counted from 1: the size is read
    // before the element is added, so the first row gets 0 + 1.
    if (result && result->RecordCount() > 0)
        for (result->MoveFirst(); !result->Eof(); result->MoveNext())
            elements.emplace_back(SafeArray::of({Variant(vb::textOf(result->Fields(Variant(int32_t{0})).Value())),
                                                 Variant(vb::textOf(result->Fields(Variant(int32_t{1})).Value())),
                                                 Variant(true), Variant(static_cast<int16_t>(elements.size() + 1))}));
    SafeArray all(0, static_cast<int32_t>(elements.size()) - 1);
    for (size_t i = 0; i < elements.size(); ++i) all.at(static_cast<int32_t>(i)) = elements[i];
    lista->Inizializza(Variant(std::move(all)));
    // Read from the list after Inizializza, because the limit is the number of elements the list
    // then holds.
    lista->MaxNumElementiSel = static_cast<int32_t>(lista->elementi.size());
}

void applyField(FieldWrapper& w, const Ref<ado::Recordset>& rs, const LayoutSource& source) {
    // The flags are read outside any inner step: a row that lacks one of these columns fails as a
    // whole before the field is touched.
    const bool disabled = col(rs, "flg_disabilitato") == "1", hidden = col(rs, "flg_invisibile") == "1";
    if (disabled) step([&] { w.control().setEnabled(false); });
    if (hidden) step([&] { w.control().setVisible(false); });
    const std::string kind = col(rs, "ind_layout"), value = col(rs, "des_valore_default");
    // An empty default leaves the field's value alone; it does not clear it.
    if (!value.empty()) step([&] {
        if (kind == "T") setAndAct(w, ValueMember::Valore, Variant(value), true);
        else if (kind == "C") setAndAct(w, ValueMember::Valore, Variant(value), false);
        else if (kind == "K") setAndAct(w, ValueMember::Value, Variant(value), false);
        else if (kind == "D") {
            // An unreadable date leaves the value; the after-change actions still run.
            if (std::optional<Date> d = layoutDate(value, source.year)) step([&] { w.setValore(Variant(*d)); });
            w.AzioniSuControlloModificato(true, true);
        }
    });
    // The lock follows the default, and a field that is only hidden gets it as well as a disabled
    // one.
    if (disabled || hidden) step([&] { setBloccato(w, true); });
}

}  // namespace

void SalvaStatoControlli(const WrapperSlots& wrappers, ControlSnapshot& snapshot) {
    bool any = false;
    for (const auto& w : wrappers) any = any || w;
    // With no wrapper in any slot, an earlier snapshot is kept instead of being replaced by an
    // empty one.
    if (!any) return;
    std::vector<SnapshotEntry> entries;
    for (const auto& w : wrappers) {
        if (!w) continue;
        SnapshotEntry e;
        // The name is read first, so if a later read fails the entry can still be matched, with
        // the initial values for what was not reached.
        step([&] {
            e.name = w->Name();
            e.enabled = w->control().enabled();
            e.visible = w->control().visible();
            e.value = valueOf(*w);
            // A list's entry without a code ("Tutti") is kept by its text, which the restore finds again.
            if (w->kind() == WrapperKind::Combo && vb::textOf(e.value).empty())
                if (auto* cb = dynamic_cast<forms::ComboBox*>(&w->control()); cb && cb->listIndex() >= 0) e.value = Variant(cb->text());
        });
        entries.push_back(std::move(e));
    }
    snapshot.entries = std::move(entries);
}

void RipristinaStatoControlli(const WrapperSlots& wrappers, const ControlSnapshot& snapshot) {
    if (snapshot.entries) restore(wrappers, *snapshot.entries);
}

void ImpostaDefaultUtente(bool inizializzaControlli, const WrapperSlots& wrappers, ControlSnapshot& snapshot,
                          const LayoutSource& source) {
    if (source.loading) return;
    Ref<ado::Recordset> rows;
    // A failing read of the rows counts as a layout without rows.
    step([&] { rows = source.rows ? source.rows() : Ref<ado::Recordset>(); });
    const bool hasRows = rows && rows->RecordCount() > 0;
    // No rows now and none laid last time means there is nothing to apply or undo. If the last
    // layout did lay rows, the code goes on, so that the restore below can remove them.
    if (!hasRows && !snapshot.layoutApplied) return;
    snapshot.layoutApplied = hasRows;
    // This must come before the new rows are laid, as it would otherwise wipe them out.
    if (inizializzaControlli) RipristinaStatoControlli(wrappers, snapshot);
    if (!hasRows) return;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        // One step per row: a failing row is dropped, and MoveNext, being outside it, still moves
        // to the next.
        step([&] {
            const std::string kind = col(rows, "ind_layout"), alias = col(rows, "cod_campo_alias");
            if (kind == "L") {
                if (!source.form) return;
                for (const auto& c : source.form->controls())
                    if (c->name() == alias) step([&] { fillList(*c, rows, source); });
                return;
            }
            for (const auto& w : wrappers) {
                if (!w) continue;
                const std::string name = w->Name();
                // The alias is the wrapper's name without its first three characters:
                // "txtcod_azienda_da" answers to "cod_azienda_da". The first match takes the row.
                if (name.size() > 3 && name.substr(3) == alias) {
                    applyField(*w, rows, source);
                    break;
                }
            }
        });
    }
}

bool isSingleSelect(std::string_view sql) {
    size_t i = 0;
    const size_t n = sql.size();
    auto skipBlanks = [&] {
        for (;;) {
            while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
            if (sql.substr(i, 2) == "--") {
                while (i < n && sql[i] != '\n') ++i;
            } else if (sql.substr(i, 2) == "/*") {
                const size_t end = sql.find("*/", i + 2);
                // A block comment that is never closed runs to the end of the text.
                i = end == std::string_view::npos ? n : end + 2;
            } else {
                return;
            }
        }
    };
    skipBlanks();
    if (sql.size() < i + 6 || vb::UCase(std::string(sql.substr(i, 6))) != "SELECT") return false;
    // The keyword must end here: "SELECT*" passes, "SELECTED" does not.
    if (i + 6 < n && (std::isalnum(static_cast<unsigned char>(sql[i + 6])) || sql[i + 6] == '_')) return false;
    for (; i < n; ++i) {
        const char ch = sql[i];
        // A literal is jumped over, so a ";" inside it does not count. A doubled quote reads as
        // one literal closing and another opening at once; an unclosed literal refuses the text.
        if (ch == '\'' || ch == '"') {
            const size_t end = sql.find(ch, i + 1);
            if (end == std::string_view::npos) return false;
            i = end;
        } else if (sql.substr(i, 2) == "--" || sql.substr(i, 2) == "/*") {
            skipBlanks();
            // Offsets the loop's own increment; without it the character right after the comment,
            // perhaps a ";" or a quote, would be missed.
            --i;
        } else if (ch == ';') {
            ++i;
            skipBlanks();
            // "SELECT 1; -- x" passes because only blanks and comments follow; "SELECT 1;;" fails
            // on the second ";".
            return i >= n;
        }
    }
    return true;
}

std::optional<Date> layoutDate(const std::string& text, int32_t year) {
    std::string t = text;
    // The first six characters stay: "31/12/AAAA" with year 2024 becomes "31/12/2024". A year of
    // fewer than four digits fails the length check below.
    if (t == "01/01/AAAA" || t == "31/12/AAAA") t = t.substr(0, 6) + std::to_string(year);
    // dd/mm/yyyy exactly.
    auto digits = [&](size_t from, size_t count) {
        int v = 0;
        for (size_t k = from; k < from + count; ++k) {
            // The -1 falls outside the ranges tested below, so a non-digit makes the date
            // unreadable.
            if (!std::isdigit(static_cast<unsigned char>(t[k]))) return -1;
            v = v * 10 + (t[k] - '0');
        }
        return v;
    };
    if (t.size() != 10 || t[2] != '/' || t[5] != '/') return std::nullopt;
    const int d = digits(0, 2), m = digits(3, 2), y = digits(6, 4);
    if (d < 1 || d > 31 || m < 1 || m > 12 || y < 0) return std::nullopt;
    try {
        const Date date = vb::DateSerial(y, m, d);
        // DateSerial carries excess days into the next month: 31/02/2023 becomes 3 March, and 3
        // differs from 31.
        if (vb::Day(Variant(date)) != d) return std::nullopt;  // 31/02 is no date
        return date;
    } catch (const ComError&) {
        return std::nullopt;
    }
}

}  // namespace orv::printjob
