#include "suite/secondsystem/second_system.h"

#include <array>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/interfaces/connection.h"
#include "suite/interfaces/database_service.h"
#include "suite/utilities/error_list.h"

namespace orv::secondsystem {

namespace {
constexpr int32_t kNotFound = vberr::InvalidCall;

void addError(Variant& list, int32_t number, const std::string& text, const char* source) {
    utilities::appendEntry(list, {Variant(number), Variant(text), Variant(source), Variant(""), Variant(int16_t{-1}),
                                  Variant(0.0)});
}

std::string valueText(const Variant& v) {
    if (v.type() == VarType::Date) return vb::Format(v, "yyyy-mm-dd hh:nn:ss");
    return vb::CStr(v);
}
}  // namespace

std::string clsK7DXml::EsportaXMLDO_CA_ANAGRAFICHE(Variant& codici, Variant& transazione, Variant&,
                                                   Variant& errori) {
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    auto doc = xml::DomDocument::create();
    xml::Node root = doc->appendChild(doc->createElement("Soggetti"));
    const SafeArray& codes = codici.deref().asArray();
    for (int32_t i = codes.lbound(); i <= codes.ubound(); ++i) {
        const std::string code = vb::CStr(codes.at(i));
        Variant key(SafeArray::of({Variant(code)}));
        auto rs = db->ApriRecordsetLettura(transazione, "SELECT * FROM CA_ANAGRAFICHE WHERE cod_anagra = ?", key);
        if (rs->Eof()) {
            addError(errori, kNotFound, "Soggetto inesistente: " + code, "ORVK7DXml.clsK7DXml");
            continue;
        }
        xml::Node subject = root.appendChild(doc->createElement("Soggetto"));
        for (int f = 0; f < static_cast<int>(rs->fieldInfos().size()); ++f) {
            Variant v = rs->value(f);
            if (v.isBlank()) continue;
            xml::Node column = subject.appendChild(doc->createElement(rs->fieldInfos()[f].name));
            column.setText(valueText(v));
        }
    }
    return doc->xml();
}

int32_t Server::GetLoginParamsORV(const std::string&, bool, Variant& n1, Variant& n2, Variant& n3) {
    n1.assign(Variant(int32_t{0}));
    n2.assign(Variant(int32_t{0}));
    n3.assign(Variant(int32_t{0}));
    return 0;
}

bool ImportSoggetti::ImportSoggetto(Variant& xmlText, int16_t tipo, const std::string& database, bool,
                                    Variant& report) {
    const std::string text = vb::CStr(xmlText);
    auto doc = xml::DomDocument::create();
    if (!doc->loadXML(text)) {
        addError(report, doc->parseError().errorCode, "Documento non leggibile: " + doc->parseError().reason,
                 "ZImpExp.ImportSoggetti");
    } else {
        for (const xml::Node& s : doc->selectNodes("/Soggetti/Soggetto")) {
            const std::string code = s.selectSingleNode("cod_anagra") ? s.selectSingleNode("cod_anagra").text() : "";
            if (code.empty() || !s.selectSingleNode("des_ragsoc") || s.selectSingleNode("des_ragsoc").text().empty())
                addError(report, kNotFound, "Soggetto senza codice o ragione sociale: " + code,
                         "ZImpExp.ImportSoggetti");
        }
    }
    const bool ok = !utilities::hasEntries(report);

    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    Variant transazione(CreateObject("ORVTransazione.clsTransazione"));
    const std::string token = vb::Trim(database);
    const bool joined = !token.empty();
    ConnectionScope cn(*db, transazione, ConnectionScope::later);
    if (joined) db->TransazioneDaToken(transazione, token);
    else cn.open();
    Variant values(SafeArray::of({Variant(vb::Now()), Variant(int32_t{tipo}), Variant(text), Variant(ok ? "1" : "0")}));
    db->EseguiSQL(transazione,
                  "INSERT INTO ZI_SOGGETTI_RICEVUTI (dat_ricevuto, num_tipo, des_xml, flg_esito) VALUES (?, ?, ?, ?)",
                  values);
    cn.close();
    return ok;
}

const ClassInfo& clsK7DXml::classInfo() {
    using T = clsK7DXml;
    static const ClassInfo info =
        Members<T>("clsK7DXml", "ORVK7DXml.clsK7DXml", guid("{3C1F6B9E-2A47-4D8E-9B51-7E0C4A1D2F60}"),
                   guid("{3C1F6B9E-2A47-4D8E-9B51-7E0C4A1D2F61}"))
            .method("EsportaXMLDO_CA_ANAGRAFICHE",
                    {byRefParam("a_astrCodAnagra"), byRefParam("a_objTransazione", VarType::Object),
                     byRefParam("a_objInfoSystem", VarType::Object), byRefParam("a_vntErrori")},
                    VarType::String,
                    [](T& o, CallArgs& a) { return Variant(o.EsportaXMLDO_CA_ANAGRAFICHE(a[0], a[1], a[2], a[3])); })
            .build();
    return info;
}

const ClassInfo& Server::classInfo() {
    using T = Server;
    static const ClassInfo info =
        Members<T>("Server", "LoginManager.Server", guid("{3C1F6B9E-2A47-4D8E-9B51-7E0C4A1D2F62}"),
                   guid("{3C1F6B9E-2A47-4D8E-9B51-7E0C4A1D2F63}"))
            .method("GetLoginParamsORV",
                    {param("a_strDatabase", VarType::String), param("a_blnFlag", VarType::Boolean),
                     byRefParam("a_lng1"), byRefParam("a_lng2"), byRefParam("a_lng3")},
                    VarType::Long,
                    [](T& o, CallArgs& a) {
                        return Variant(o.GetLoginParamsORV(a[0].asString(), a[1].asBool(), a[2], a[3], a[4]));
                    })
            .build();
    return info;
}

const ClassInfo& ImportSoggetti::classInfo() {
    using T = ImportSoggetti;
    static const ClassInfo info =
        Members<T>("ImportSoggetti", "ZImpExp.ImportSoggetti", guid("{3C1F6B9E-2A47-4D8E-9B51-7E0C4A1D2F64}"),
                   guid("{3C1F6B9E-2A47-4D8E-9B51-7E0C4A1D2F65}"))
            .method("ImportSoggetto",
                    {byRefParam("a_strXml"), param("a_intTipo", VarType::Integer),
                     param("a_strDatabase", VarType::String), param("a_blnFlag", VarType::Boolean),
                     byRefParam("a_vntErrori")},
                    VarType::Boolean,
                    [](T& o, CallArgs& a) {
                        return Variant(o.ImportSoggetto(a[0], a[1].asInteger(), a[2].asString(), a[3].asBool(), a[4]));
                    })
            .build();
    return info;
}

}  // namespace orv::secondsystem
