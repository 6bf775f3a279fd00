#include "suite/client/grid_export.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "platform/xml/dom_document.h"
#include "suite/client/job_launch.h"

namespace orv::client::exports {
namespace {

using Table = std::vector<std::vector<std::string>>;  // the heading row first

constexpr const char* kSource = "ORVClientApp.clsClientApp";

// A recordset property of the grid; nullptr when the grid has no such property or it holds none.
Ref<ado::Recordset> recordsetOf(const Variant& g, const char* property) {
    try {
        return getProperty(g, property).optionalObject<ado::Recordset>();
    } catch (const ComError&) {
        return nullptr;
    }
}

// The rows the grid shows, in the order and with the filter it shows them:
// those of its data source, or without one those of the recordset it shows
// for reading (a company list before its search).
Table rowsOf(const Variant& griglia) {
    const Variant& g = griglia.deref();
    if (!g.holdsObject()) throw ComError(vberr::ObjectVariableNotSet, "Nessuna griglia da esportare in questa finestra.", kSource);
    Ref<ado::Recordset> rs = recordsetOf(g, "ADODBDataSource");
    if (!rs) rs = recordsetOf(g, "Recordset");
    if (!rs || rs->State() == 0)
        throw ComError(vberr::ObjectVariableNotSet, "La griglia non mostra righe da esportare: nessun file e' stato scritto.", kSource);
    Ref<ado::Recordset> c = rs->Clone();
    c->setFilter(rs->Filter());
    if (!rs->Sort().empty()) c->setSort(rs->Sort());
    const ado::Fields fields = c->Fields();
    Table t(1);
    for (int32_t i = 0; i < fields.Count(); ++i) t[0].push_back(fields.Item(Variant(i)).Name());
    if (c->RecordCount() > 0) c->MoveFirst();
    for (; !c->Eof(); c->MoveNext()) {
        std::vector<std::string>& row = t.emplace_back();
        for (int32_t i = 0; i < fields.Count(); ++i) row.push_back(vb::textOf(c->Fields(Variant(i)).Value()));
    }
    return t;
}

std::string quoted(const std::string& v) {
    if (v.find_first_of(";\"\r\n") == std::string::npos) return v;
    return "\"" + vb::Replace(v, "\"", "\"\"") + "\"";
}

std::string separated(const Table& t, const char* sep, bool quote) {
    std::string out;
    for (const auto& row : t) {
        for (size_t i = 0; i < row.size(); ++i) out += (i ? sep : "") + (quote ? quoted(row[i]) : row[i]);
        out += "\r\n";
    }
    return out;
}

std::string fixedWidth(const Table& t) {
    std::vector<size_t> width(t[0].size(), 0);
    for (const auto& row : t)
        for (size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], static_cast<size_t>(vb::Len(row[i])));
    std::string out;
    for (const auto& row : t) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i)
            line += row[i] + std::string(width[i] - static_cast<size_t>(vb::Len(row[i])) + (i + 1 < row.size() ? 1 : 0), ' ');
        out += vb::RTrim(line) + "\r\n";
    }
    return out;
}

std::string spreadsheet(const Table& t, const std::string& sheet) {
    constexpr const char* ns = "urn:schemas-microsoft-com:office:spreadsheet";
    auto doc = xml::DomDocument::create();
    xml::Node book = doc->appendChild(doc->createElement("Workbook"));
    book.setAttribute("xmlns", ns);
    book.setAttribute("xmlns:ss", ns);
    xml::Node ws = book.appendChild(doc->createElement("Worksheet"));
    ws.setAttribute("ss:Name", sheet);
    xml::Node table = ws.appendChild(doc->createElement("Table"));
    for (const auto& row : t) {
        xml::Node r = table.appendChild(doc->createElement("Row"));
        for (const std::string& v : row) {
            xml::Node data = r.appendChild(doc->createElement("Cell")).appendChild(doc->createElement("Data"));
            data.setAttribute("ss:Type", "String");
            data.appendChild(doc->createTextNode(v));
        }
    }
    return "<?xml version=\"1.0\"?>\n" + book.xml();
}

// Whether the export may write `path`: a file already there is replaced only on Yes.
bool confirmed(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    return forms::MsgBox("Il file " + path + " esiste già. Sostituirlo?",
                         forms::mb::YesNo | forms::mb::Question, "Esporta") == forms::mb::Yes;
}

// The name a person knows the export by: the caption of the window on top,
// with the characters a file name cannot hold replaced; without a window, the grid's name.
std::string fileName(const Variant& griglia) {
    std::string nome;
    const auto shown = forms::shownForms();
    if (!shown.empty()) nome = vb::Trim(shown.back()->caption());
    for (char& ch : nome)
        if (ch == '/' || ch == '\\' || ch == ':' || static_cast<unsigned char>(ch) < 0x20) ch = '-';
    while (!nome.empty() && (nome.back() == '.' || nome.back() == ' ')) nome.pop_back();
    return nome.empty() ? vb::CStr(getProperty(griglia.deref(), "Name")) : nome;
}

}  // namespace

std::string esporta(const Variant& griglia, Formato formato) {
    const Table t = rowsOf(griglia);
    const std::string nome = fileName(griglia);
    static constexpr const char* kExt[] = {".xls", ".txt", ".csv", ".prn"};
    const std::filesystem::path folder(launch::exportFolder());
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (nome + kExt[static_cast<int>(formato)]);
    std::string body;
    switch (formato) {
        case Formato::XLS: body = spreadsheet(t, nome); break;
        case Formato::ASCII: body = separated(t, "\t", false); break;
        case Formato::CSV: body = separated(t, ";", true); break;
        case Formato::PRN: body = fixedWidth(t); break;
    }
    if (!confirmed(path.string())) return "";
    // Written beside the target and renamed, so that a failed write leaves no half file.
    const std::filesystem::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << body;
        if (!out.flush()) throw vbError(vberr::InvalidCall, "impossibile scrivere " + part.string());
    }
    std::filesystem::rename(part, path);
    std::string cartella = folder.string();
    while (cartella.size() > 1 && cartella.back() == '/') cartella.pop_back();
    forms::Notice("Griglia esportata nel file " + path.filename().string() + " della cartella " + cartella + ".",
                  forms::shownForms().empty() ? std::string() : forms::shownForms().back()->caption());
    return path.string();
}

}  // namespace orv::client::exports
