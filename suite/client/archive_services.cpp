/*
 * Files, lists, opens and removes the documents kept for a record, and answers whether archiving
 * is active. The options object carries the state between calls: fill, openLink and view write the
 * record's table and key text into its generic archive, while fileNow and remove read what an
 * earlier fill left there. chooseDocument leaves the chosen path in the archive object, where
 * fileNow picks it up, so both fill and chooseDocument have to come before fileNow. Expected
 * problems go into the caller's errors array; missing options or a missing archive object raise an
 * error instead.
 */
#include "suite/client/archive_services.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "suite/db/db_service.h"
#include "suite/system/elab_opzioni.h"
#include "suite/utilities/document_archive.h"
#include "suite/utilities/error_list.h"
#include "suite/utilities/value_tests.h"

namespace orv::client::archive {
namespace {

using namespace orv::vb;
constexpr const char* kSource = "ORVClientApp.clsClientApp";
// Links chooseDocument, which stores the path under this entry name, with fileNow, which reads it
// back.
constexpr const char* kDocumento = "Percorso";

Variant arrayOf(std::vector<Variant> values) {
    SafeArray a(0, static_cast<int32_t>(values.size()) - 1);
    for (size_t i = 0; i < values.size(); ++i) a.at(static_cast<int32_t>(i)) = std::move(values[i]);
    return Variant(std::move(a));
}

void addError(Variant& errori, const std::string& text) {
    utilities::appendEntry(errori, {Variant(vberr::InvalidCall), Variant(text), Variant(kSource), Variant(""), Variant(true),
                                    Variant(int32_t{0})});
}

Ref<IclsElabOpzioni> optionsOf(const Variant& v) {
    // A value that is no object leaves o empty, so it ends in the same error as a reference that
    // is not set.
    auto o = v.deref().isObject() ? v.deref().asObject<IclsElabOpzioni>() : Ref<IclsElabOpzioni>{};
    if (!o) throw vbError(vberr::ObjectVariableNotSet, "le opzioni di elaborazione non sono impostate", kSource);
    return o;
}

// Key column names as an array: a comma-separated text is split.
Variant keyArray(const Variant& keys) {
    const Variant& d = keys.deref();
    // Anything but text counts as the array itself and is passed on unchanged. "ANNO, NUMERO"
    // becomes the names ANNO and NUMERO, without the blanks around them.
    if (!d.isString()) return d;
    std::vector<Variant> names;
    const SafeArray parts = Split(d.asString(), ",");
    for (size_t i = 0; i < parts.size(); ++i) names.push_back(Variant(Trim(CStr(parts.at(static_cast<int32_t>(i))))));
    return arrayOf(std::move(names));
}

// The master table and the key text of the record, as the options' generic archive holds them after the fill.
struct RecordKey {
    std::string table, key;
    // Every key column has a value: the record is stored.
    bool complete() const {
        if (table.empty() || key.empty()) return false;
        // Looks at the character after each '='. "A=1;B=2" passes; "A=1;B=" fails because its last
        // '=' ends the text, and "A=;B=2" because a ';' follows the first '=' at once.
        for (size_t p = key.find('='); p != std::string::npos; p = key.find('=', p + 1))
            if (p + 1 == key.size() || key[p + 1] == ';') return false;
        return true;
    }
};
RecordKey keyOf(const Variant& options) {
    // Reads only what the last fill put into these options. Called without a fill for the same
    // record, it gives whatever key is still there.
    auto archive = optionsOf(options)->ArchivioGenerico();
    return {archive->PrimoTesto(), archive->SecondoTesto()};
}
RecordKey fillKey(const Variant& options, const Variant& recordsets, const Variant& keys) {
    utilities::fillGenericArchive(options, recordsets, keyArray(keys));
    return keyOf(options);
}

// The paths of the documents filed under the record, oldest first.
std::vector<std::string> documents(Variant& tr, const RecordKey& k) {
    auto rs = make<db::clsDB>()->ApriRecordsetLettura(
        tr,
        "SELECT txt_dati FROM DO_ELABORAZIONI WHERE cod_tabella = ? AND des_chiave = ? AND ind_operazione = '0' "
        "AND txt_dati IS NOT NULL ORDER BY dat_elaborazione, guid_elaborazione",
        arrayOf({Variant(k.table), Variant(k.key)}));
    std::vector<std::string> out;
    for (; !rs->Eof(); rs->MoveNext()) out.push_back(CStr(rs->Fields(Variant("txt_dati")).Value()));
    return out;
}

Variant archiveObject(const Variant& options) {
    Variant a = getProperty(options.deref(), "OggettoGenericElab");
    if (!a.holdsObject()) throw vbError(vberr::ObjectVariableNotSet, "le opzioni di elaborazione non hanno l'oggetto di archiviazione", kSource);
    return a;
}

}  // namespace

Variant enabled(CallArgs& a) {
    if (utilities::isAbsent(a[0])) return Variant(false);
    Variant none;
    std::string codice;
    return Variant(utilities::archiveActive(none, a[0], "", codice));
}

Variant managed(CallArgs& a) {
    std::string codice;
    const bool active = utilities::archiveActive(a[0].deref(), a[1], CStr(a[3]), codice);
    if (a.given(4)) a[4].assign(Variant(false));  // no sub-item archives by itself
    return Variant(active);
}

Variant fill(CallArgs& a) {
    fillKey(a[0], a[3], a[4]);
    return Variant();
}

Variant fileNow(CallArgs& a) {
    const RecordKey k = keyOf(a[0]);
    // The document bag belongs to the archive object of the options, so the path is the one
    // chooseDocument stored for these same options.
    Variant document = getProperty(archiveObject(a[0]), "Documento");
    std::vector<Variant> entry{Variant(kDocumento)};
    const std::string path = utilities::isAbsent(call(document, "Valore", entry)) ? "" : CStr(call(document, "Valore", entry));
    if (!k.complete()) {
        addError(a[3], "the record to file has no key");
        return Variant();
    }
    // With the error code, a path that cannot be examined counts as no regular file and is
    // reported as an entry instead of throwing. An empty path skips the test.
    std::error_code ec;
    if (!path.empty() && !std::filesystem::is_regular_file(path, ec)) {
        addError(a[3], "the document " + path + " cannot be read");
        return Variant();
    }
    utilities::insertArchiveEntry(a[1].deref(), a[2], {Guid::random().str(), clsGenericArchive::kTipo, k.table, k.key, path, "0"});
    return Variant();
}

Variant openLink(CallArgs& a) {
    const RecordKey k = fillKey(a[0], a[3], a[4]);
    // An incomplete key never reaches the query; it gives the same answer as a record without
    // documents.
    const auto docs = k.complete() ? documents(a[1].deref(), k) : std::vector<std::string>{};
    if (docs.empty()) {
        addError(a[5], "no document is filed for the record");
        return Variant(false);
    }
    // The list runs oldest first, so back() is the document filed last.
    forms::MsgBox(docs.back(), forms::mb::OKOnly | forms::mb::Information, "Apertura URL Documento");
    return Variant(true);
}

Variant remove(CallArgs& a) {
    const RecordKey k = keyOf(a[2]);
    if (!k.complete()) {
        addError(a[3], "the removal of the record's archive entries was not prepared");
        return Variant();
    }
    // The archive reports what it could not do in the errors; the record is gone all the same.
    try {
        // A database error becomes an entry in the caller's array, so the caller's delete goes on.
        // The key must come from a fill made while the record's values were still at hand.
        make<db::clsDB>()->EseguiSQL(a[0].deref(),
                                     "DELETE FROM DO_ELABORAZIONI WHERE cod_tabella = ? AND des_chiave = ? AND ind_operazione = '0'",
                                     arrayOf({Variant(k.table), Variant(k.key)}));
    } catch (const ComError& e) {
        addError(a[3], "the record's archive entries could not be removed: " + e.description());
    }
    return Variant();
}

Variant chooseDocument(CallArgs& a) {
    // Taken before the dialog opens, so options without an archive object raise the error before
    // the person has picked a file.
    Variant archive = archiveObject(a[1]);
    const std::string path = forms::ChooseFile(forms::FileDialog::Open, "Documento");
    if (path.empty()) return Variant(false);
    std::vector<Variant> set{Variant(kDocumento), Variant(path)};
    call(getProperty(archive, "Documento"), "ImpostaValore", set);
    return Variant(true);
}

// c shifts every common argument: with c = 1 the options are a[1], the recordsets a[4], the key
// names a[5] and the errors a[6].
Variant view(CallArgs& a, const char* title, size_t c) {
    const RecordKey k = fillKey(a[c], a[c + 3], a[c + 4]);
    if (!k.complete()) {
        addError(a[c + 5], "the record has no key: it is not in the archive");
        return Variant();
    }
    std::string text;
    // Position 1 also identifies the view of waiting documents, the one registered with an
    // argument ahead of the common ones. Another view with such an argument would get this fixed
    // text too.
    if (c == 1) {
        text = "Nessun documento in attesa di archiviazione";  // documents are filed when chosen
    } else {
        for (const std::string& d : documents(a[c + 1].deref(), k)) text += (text.empty() ? "" : "\n") + d;
        if (text.empty()) text = "Nessun documento archiviato";
    }
    forms::MsgBox(text, forms::mb::OKOnly | forms::mb::Information, title);
    return Variant();
}

}  // namespace orv::client::archive
