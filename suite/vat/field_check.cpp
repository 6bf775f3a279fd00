/*
 * Judges a single field value in two stages. ValidaCampo finds the column, clears the findings
 * argument and passes blank values straight through. fitted then converts the value or raises an
 * error, and ruleFindings tries the converted value against the column's rules on a copy of the
 * record. Errors stop the call, while findings travel back by reference beside the returned value.
 * The order matters, because the rules see the value as fitted returned it, already rounded or
 * converted.
 */
#include "suite/vat/field_check.h"

#include <cmath>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/messages/message_service.h"
#include "suite/utilities/error_list.h"
#include "suite/validation/validation_rules.h"

namespace orv::vat {

using VT = VarType;
using namespace orv::vb;

namespace {

constexpr std::string_view kSource = "ORVVAIva.clsVcIva";

// Being noreturn, it lets the checks in fitted fall through to the next step without a return of
// their own.
[[noreturn]] void refuse(int32_t numero, const std::string& text) { throw ComError(numero, text, std::string(kSource)); }

// The value as its column stores it, or a refusal saying why it cannot be stored.
Variant fitted(const schema::Column& c, const Variant& v) {
    const std::string what = " (" + c.name + ")";
    switch (c.kind) {
    case schema::Kind::Text:
        // A width of 0 means no limit. The length is measured on the string form, but the value
        // goes back in its own type.
        if (c.width > 0 && Len(CStr(v)) > c.width)
            refuse(validation::kMsgTooWide, "Valore troppo lungo per il campo" + what + ": al massimo " + std::to_string(c.width) + " caratteri");
        return v;
    case schema::Kind::Integer:
    case schema::Kind::Decimal: {
        if (!IsNumeric(v)) refuse(kMsgNonNumerico, "Valore non numerico" + what);
        const double d = CDbl(v);
        // The bounds themselves pass, and the test runs before rounding: 100 is accepted, 100.001
        // is refused even in a column with two decimals.
        if (c.name.starts_with("prc_") && std::fabs(d) > 100.0)
            refuse(kMsgFuoriIntervallo, "Percentuale fuori dall'intervallo da -100 a 100" + what);
        // Integer digits the column can hold: precision 7 and scale 2 leave 5, so 100000 is
        // refused and 99999 passes. Integer columns are held to 9 digits, below 1,000,000,000,
        // which keeps CLng within a 32-bit Long. A result of 0 or less skips the test.
        const int digits = c.kind == schema::Kind::Decimal ? c.precision - c.scale : 9;
        if (digits > 0 && std::fabs(d) >= std::pow(10.0, digits))
            refuse(kMsgFuoriIntervallo, "Valore fuori dall'intervallo ammesso" + what);
        if (c.kind == schema::Kind::Integer) return Variant(CLng(v));
        const double scale = std::pow(10.0, c.scale);
        // Rounds to the column's decimals, halves away from zero: with scale 2, 12.346 becomes
        // 1234.6, then 1235, then 12.35.
        return Variant(std::round(d * scale) / scale);
    }
    case schema::Kind::Date:
        if (!IsDate(v)) refuse(kMsgDataNonValida, "Data non valida" + what);
        return Variant(CDate(v));
    }
    return v;
}

// The findings of the column's rules on a copy of the current row with `value` in place.
std::vector<validation::Finding> ruleFindings(const schema::Table& t, const schema::Column& c, const Variant& value, Variant& tr,
                                              const Variant& record) {
    // Without a recordset standing on a row, or without a transaction object, no rule is tried and
    // the value counts as having no findings.
    auto rs = record.deref().isObject() ? record.deref().asObject<ado::Recordset>() : Ref<ado::Recordset>();
    if (!rs || rs->Bof() || rs->Eof() || !tr.deref().holdsObject()) return {};
    const int at = rs->fieldIndex(c.name);
    if (at < 0) return {};
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    std::vector<validation::Rule> rules;
    // Loads the table's rules through the caller's transaction and keeps those of this column,
    // compared without regard to case.
    for (validation::Rule& r : validation::loadRules(*db, tr, t))
        if (StrComp(r.campo, c.name, Compare::Text) == 0) rules.push_back(std::move(r));
    if (rules.empty()) return {};
    std::vector<Variant> row;
    for (size_t i = 0; i < rs->fieldInfos().size(); ++i) row.push_back(rs->value(static_cast<int>(i)));
    // The row was gathered in field order, so the field's index is also its place in the vector.
    // The caller's recordset keeps its old value.
    row[static_cast<size_t>(at)] = value;
    auto copy = ado::Recordset::create(rs->layout());
    copy->Open();
    copy->appendRow(row, {}, ado::adRecNew);
    copy->MoveFirst();
    std::vector<validation::Finding> out;
    // checkRow judges a whole row, so findings on other fields are dropped here. Three message
    // numbers are dropped as well; a text that is too wide has already been refused by fitted.
    for (validation::Finding& f : validation::checkRow(t, *copy, rules))
        if (StrComp(f.campo, t.name + "." + c.name, Compare::Text) == 0 && f.numero != validation::kMsgKeyMissing &&
            f.numero != validation::kMsgTooWide && f.numero != validation::kMsgBadFlag)
            out.push_back(std::move(f));
    return out;
}

}  // namespace

// The order is a contract: ValidaCampo reads its arguments by position (0 to 3, 6 and 7), so a
// parameter moved here changes what it reads there.
std::vector<ParamInfo> validaCampoParams() {
    return {param("a_strTabella", VT::String), param("a_strCampo", VT::String), param("a_vntValore"),
            byRefParam("a_vntErrori"), optParam("a_clsDatiValuta"), optParam("a_objInfoSystem"),
            byRefParam("a_objTransazione"), optByRefParam("a_objRS"), optByRefParam("a_vntBookmark"),
            optParam("a_lngDecimali", VT::Long), optParam("a_lngOpzioneValuta", VT::Long), optParam("a_intZeri", VT::Integer),
            optByRefParam("a_objObjectParam"), optByRefParam("a_objExtra"), optParam("a_blnFlag", VT::Boolean)};
}

Variant ValidaCampo(CallArgs& a) {
    const schema::Table& t = schema::table(CStr(a[0]));
    const schema::Column* c = t.column(CStr(a[1]));
    if (!c) throw vbError(vberr::InvalidCall, "the table " + t.name + " has no column " + CStr(a[1]), std::string(kSource));
    const Variant v = a[2].deref();
    // Cleared before the value is judged, so a blank value or a refusal by fitted leaves no
    // findings from an earlier call.
    a[3].assign(Variant());
    if (v.isEmpty() || v.isNull() || (v.isString() && v.asString().empty())) return v;
    Variant result = fitted(*c, v);
    Variant findings;
    Ref<IclsMsgAppMTS> msg = CreateObjectAs<IclsMsgAppMTS>("ORVMsgAppMTS.clsMsgAppMTS");
    // The recordset is optional; when it is not given, an empty Variant makes ruleFindings return
    // nothing.
    for (validation::Finding& f : ruleFindings(t, *c, result, a[6], a.given(7) ? a[7] : Variant())) {
        int32_t n = f.numero;
        std::string text = CStr(msg->TestoMessaggio(n, f.testo, {}, {}, {}));
        utilities::appendEntry(findings, {Variant(f.numero), Variant(text), Variant(std::string(kSource)), Variant(f.campo),
                                          Variant(int16_t{-1}), Variant(0.0)});
    }
    // With no findings this stays an Empty Variant, not an empty array.
    a[3].assign(findings);
    return result;
}

}  // namespace orv::vat
