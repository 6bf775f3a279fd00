/*
 * Takes a subject's save from the row checks to the hand-over of fiscal subjects, and offers the
 * numbering, zero-filling, fiscal look-up and hand-over as procedures of their own. body sets the
 * order: checks, automatic code on a clone, database write, then XML export and import. One
 * SaveCall carries the rows and lists through these stages, and its error list decides whether the
 * later ones run. The procedures that open a connection catch their failures and append them to
 * the error list they were given, so a caller must look there and not wait for an exception.
 */
#include "masterdata/tables/subjects_frame.h"

#include <array>

#include "framework/table/row_rules.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/info_system.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {
constexpr int32_t kCodeDoesNotFit = static_cast<int32_t>(0x80042349);
constexpr std::string_view kTable = "CA_ANAGRAFICHE";
// The number service's one operation.
constexpr std::string_view kNumberOperation = "ProssimoNumero";

Variant field(const Ref<ado::Recordset>& rs, std::string_view name) { return rs->value(name); }
}  // namespace

std::string RiempiConZeri(const std::string& text, int32_t width) {
    const int32_t len = vb::Len(text);
    // Text that is already wide enough is returned whole, never cut, and a width of zero or less
    // changes nothing. "42" at width 6 becomes "000042", while "A42" stays as it is.
    if (vb::IsNumeric(Variant(text)) && width > 0 && len < width) return std::string(width - len, '0') + text;
    return text;
}

void SubjectsFrame::ownEntry(Variant& errori, const ComError& e, std::string_view procedure) {
    util().AggiungiErrore(errori, e.number(), e.description(), std::string(member().progId) + "." + std::string(procedure),
                          "", Variant(int16_t{-1}), Variant(0.0));
}

void SubjectsFrame::codeDoesNotFit(Variant& errori) {
    // The message service gets a local copy of the number; the entry itself is filed under the
    // constant. Its source names Salva even though the numbering procedure detects the problem.
    int32_t numero = kCodeDoesNotFit;
    const std::string text = vb::CStr(msg().TestoMessaggio(numero, "", "", "", ""));
    util().AggiungiErrore(errori, kCodeDoesNotFit, text, std::string(member().progId) + ".Salva", "",
                          Variant(int16_t{-1}), Variant(0.0));
}

// ---- the save ----

void SubjectsFrame::body(TableFrame& base, SaveCall& c) {
    auto& f = static_cast<SubjectsFrame&>(base);
    f.runChecks(c);
    if (f.stopsBeforeWrite(c)) {  // none of the own steps runs
        c.result = c.rs;
        return;
    }
    if (f.writes(c)) {
        // cod_tabella beside cod_stato_lib, on the current row.
        stampStatusTable(f.util(), *c.rs, kTable);
        // The automatic code, on a clone standing on the caller's current row.
        Ref<ado::Recordset> clone = c.rs->Clone(-1);
        // A clone has its own cursor, so it must be moved to the row the caller stands on. Clones
        // share their data: a code set through the clone is also seen in c.rs, which is read just
        // below for the re-read.
        clone->setBookmark(c.rs->Bookmark());
        Variant cloneArg(clone);
        const Ref<IclsInfoSystem> info = c.info.queryObject<IclsInfoSystem>();
        // An info object without the typed interface is asked for the same property by name.
        const std::string pv = info ? info->CodPuntoVendita() : vb::CStr(getProperty(c.info, "CodPuntoVendita"));
        f.CalcolaAutomaticoCodAnagraNew(c.transazione, cloneArg, c.errors, pv);
        // The re-read goes by the saved subject's code.
        if (!f.util().EsistonoErrori(c.errors)) c.filtroRequery = field(c.rs, "cod_anagra");
        // A numbering failure ends the save here, before anything is written, and the caller gets
        // its own rows back.
        if (f.util().EsistonoErrori(c.errors)) {
            c.result = c.rs;
            return;
        }
        f.writeStretch(c);
    }
    // A fiscal subject goes to the second system when the save found no error and no warning.
    // The fiscal test only decides whether the hand-over runs, and with the
    // hand-over's switch off there is nothing to run: the look-up is skipped.
    if (!f.util().EsistonoErrori(c.errors) && !f.util().EsistonoWarning(c.warning) && !c.rs->Bof() &&
        !c.rs->Eof() && f.util().SincronizzazioneAnagraficaAttiva()) {
        const std::string code = vb::CStr(field(c.rs, "cod_anagra"));
        if (f.VerificaSoggettoFiscale(code, c.transazione, c.errors)) {
            c.rs->MoveFirst();
            Variant codes(SafeArray::ofStrings({vb::CStr(field(c.rs, "cod_anagra"))}));
            Variant info = c.info;
            f.SincronizzaDO(codes, c.errors, c.warning, c.transazione, info);
        }
    }
    f.finish(c);
}

// ---- the automatic code ----

void SubjectsFrame::CalcolaAutomaticoCodAnagraNew(Variant& transazione, Variant& rsArg, Variant& errori,
                                                  const std::string& codPuntoVendita) {
    // Declared outside the try, like service, so that the catch block can still release both.
    ConnectionScope cn(db(), transazione, ConnectionScope::whenGiven);
    Variant service;
    try {
        cn.open();
        Ref<ado::Recordset> rs = rsArg.deref().asObject<ado::Recordset>();
        if (!rs) throw vbError(vberr::ObjectVariableNotSet);
        // Position is tested first, since without a current row there is no status to read. Rows
        // that are not new keep their code.
        if (!rs->Eof() && !rs->Bof() && rs->Status() == ado::adRecNew) {
            std::string prefix;  // the point of sale's numbering prefix
            if (!codPuntoVendita.empty()) {
                Variant code(SafeArray::of({Variant(codPuntoVendita)}));
                Ref<ado::Recordset> pv = db().ApriRecordsetLettura(
                    transazione, "SELECT des_prefisso_num FROM DT_PUNTO_VENDITA WHERE cod_punto_vendita = ?", code);
                // Joining with an empty string turns a Null prefix into "", which CStr alone would
                // refuse.
                if (!pv->Eof()) prefix = vb::CStr(vb::Concat(pv->Fields(Variant("des_prefisso_num")).Value(), Variant("")));
            }
            service = createInstance("ORVBGProgr.clsBtCA_PROGNUM");
            // The prefix is part of the counter's name, so each distinct prefix asks for a number
            // under its own name, such as CA_ANAGRAFICHEAB for "AB".
            const std::string counter = std::string(kTable) + prefix;
            auto number = [&](const std::string& value, const Variant& size) {
                std::array<Variant, 7> a{Variant(counter), Variant("cod_anagra"), Variant(value),
                                         Variant::byRef(transazione), Variant::byRef(errori), size,
                                         Variant(int32_t{0})};
                return vb::CStr(call(service, kNumberOperation, a));
            };
            ado::Field codField = rs->Fields(Variant("cod_anagra"));
            // A new row with a blank code gets no number at all; the caller must supply a starting
            // value such as zeros.
            if (!util().ValoreVuoto(codField.Value())) {
                const int32_t len = vb::Len(prefix);
                if (len > 0) {  // a zero part after the prefix is numbered here
                    // Codes are laid out on six characters: with prefix "AB", "AB0000" gives the
                    // part "0000", hence n = 0.
                    const std::string part = vb::Mid(vb::CStr(codField.Value()), len + 1, 6 - len);
                    if (vb::IsNumeric(Variant(part))) {
                        const int32_t n = vb::CLng(Variant(vb::CDbl(Variant(part))));
                        const std::string r = number(std::to_string(n), Variant(codField.DefinedSize()));
                        // The service is called for any numeric part, but its answer is taken here
                        // only when that part was zero.
                        if (n == 0 && !util().EsistonoErrori(errori) && vb::IsNumeric(Variant(r))) {
                            const int32_t e = vb::CLng(Variant(vb::CDbl(Variant(r))));
                            // Prefixes of three, two and one characters leave three, four and five
                            // digits. With "AB" and the answer "000042", e is 42, within 9999;
                            // from is 3, so "0042" is cut out and the code becomes "AB0042". A
                            // larger number adds an error, which makes body return before the
                            // write.
                            const int32_t limit = len == 3 ? 999 : len == 2 ? 9999 : 99999;
                            const int32_t from = len == 3 ? 4 : len == 2 ? 3 : 2;
                            if (e > limit) codeDoesNotFit(errori);
                            codField.setValue(Variant(prefix + vb::Mid(r, from, 7 - from)));
                        }
                    }
                }
                // the service's answer becomes the code when it fits the column.
                const std::string r2 = number(vb::CStr(codField.Value()), Variant(Null{}));
                if (!util().EsistonoErrori(errori)) {
                    if (vb::Len(vb::Trim(r2)) > codField.DefinedSize()) codeDoesNotFit(errori);
                    else codField.setValue(Variant(r2));
                }
            }
        }
        service = Variant();
        cn.close();
    } catch (...) {
        ownEntry(errori, currentError(), "CalcolaAutomaticoCodAnagraNew");
        service = Variant();
        cn.close();
    }
}

// ---- zero-filled codes and the fiscal-subject test ----

std::string SubjectsFrame::FormattaCodAnagra(const std::string& codAnagra, Variant& transazione, Variant& errori) {
    ConnectionScope cn(db(), transazione, ConnectionScope::whenGiven);
    try {
        cn.open();
        Ref<ado::Recordset> rs = db().ApriRecordset(
            transazione,
            "SELECT SY_DOMINIO.num_zerofilled FROM SY_METASCHEMA "
            "LEFT OUTER  JOIN  SY_DOMINIO ON (SY_DOMINIO.cod_dominio = SY_METASCHEMA.cod_dominio) "
            "WHERE cod_tabella = 'CA_ANAGRAFICHE' "
            " AND cod_campo = 'cod_anagra'",
            Variant::missing());
        Variant width = rs->Eof() ? Variant(Null{}) : rs->Fields(Variant("num_zerofilled")).Value();
        std::string result = codAnagra;
        // Going through a number drops zeros already there, so "0007" with width 6 gives "000007".
        // A non-numeric code, or a width that is Null or not found, returns the text unchanged.
        if (vb::IsNumeric(Variant(codAnagra)) && !width.isNull())
            result = RiempiConZeri(std::to_string(vb::CLng(Variant(codAnagra))), vb::CLng(width));
        rs = {};
        cn.close();
        return result;
    } catch (...) {
        ownEntry(errori, currentError(), "FormattaCodAnagra");
        cn.close();
        return {};
    }
}

// False means either no such row or a failed look-up; only the error list tells them apart. In
// body both skip the hand-over.
bool SubjectsFrame::VerificaSoggettoFiscale(const std::string& codAnagra, Variant& transazione, Variant& errori) {
    ConnectionScope cn(db(), transazione, ConnectionScope::whenGiven);
    try {
        cn.open();
        Variant code(SafeArray::of({Variant(codAnagra)}));
        Ref<ado::Recordset> rs = db().ApriRecordsetLettura(
            transazione, " SELECT cod_anagra FROM CA_SOGG_FISCALI WHERE cod_anagra = ? ", code);
        const bool found = !rs->Eof();
        cn.close();
        return found;
    } catch (...) {
        ownEntry(errori, currentError(), "VerificaSoggettoFiscale");
        cn.close();
        return false;
    }
}

// ---- the hand-over to the second system ----

void SubjectsFrame::SincronizzaDO(Variant& codici, Variant& errori, Variant& warning, Variant& transazione,
                                  Variant& info) {
    ConnectionScope cn(db(), transazione, ConnectionScope::whenGiven);
    try {
        cn.open();
        // Tested here as well as in body, because the procedure is also registered for direct
        // calls.
        if (!util().SincronizzazioneAnagraficaAttiva() || util().EsistonoErrori(errori)) {
            cn.close();
            return;
        }
        std::string xml;
        {
            Variant exporter = createInstance("ORVK7DXml.clsK7DXml");
            std::array<Variant, 4> a{Variant::byRef(codici), Variant::byRef(transazione), Variant::byRef(info),
                                     Variant::byRef(errori)};
            xml = vb::CStr(call(exporter, "EsportaXMLDO_CA_ANAGRAFICHE", a));
        }
        // A document the export could not complete is not handed over.
        if (util().EsistonoErrori(errori)) {
            cn.close();
            return;
        }
        // The database text the second system is given: the token of the caller's open transaction.
        Variant login(CreateObject("LoginManager.Server"));
        Variant n1(int32_t{0}), n2(int32_t{0}), n3(int32_t{0});
        std::array<Variant, 5> l{getProperty(transazione, "Token"), Variant(false), Variant::byRef(n1),
                                 Variant::byRef(n2), Variant::byRef(n3)};
        call(login, "GetLoginParamsORV", l);

        Variant importer = createInstance("ZImpExp.ImportSoggetti");
        Variant text(xml), report;
        std::array<Variant, 5> i{Variant::byRef(text), Variant(int16_t{5}), getProperty(transazione, "Token"),
                                 Variant(true), Variant::byRef(report)};
        call(importer, "ImportSoggetto", i);
        // Errors the importer reports become one warning, so they do not turn the save into a
        // failed one. An exception from the importer does, through the catch block below.
        if (util().EsistonoErrori(report))
            util().AggiungiWarning(warning, "Sincronizzazione Anagrafica fallita!", 0, "", "", Variant(int16_t{-1}),
                                   Variant(0.0));
        cn.close();
    } catch (...) {
        ownEntry(errori, currentError(), "SincronizzaDO");
        cn.close();
    }
}

}  // namespace orv::masterdata
