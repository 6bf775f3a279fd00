#include "rowset_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ado_error.h"
#include "platform/com/vb.h"

namespace orv::ado {

namespace {

constexpr const char* kNsS = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FB6C936";
constexpr const char* kNsDt = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
constexpr const char* kNsRs = "urn:schemas-microsoft-com:rowset";
constexpr const char* kNsZ = "#RowsetSchema";

// How each field type is written: its dt:type, its rs:dbtype, and whether it
// is fixed-length or long. Reading picks the row that matches best.
struct TypeRow {
    DataType type;
    const char* dt;
    const char* dbtype;
    bool fixed;
    bool isLong;
};
constexpr TypeRow kTypes[] = {
    {DataType::VarWChar, "string", "", false, false},
    {DataType::LongVarWChar, "string", "", false, true},
    {DataType::WChar, "string", "", true, false},
    {DataType::VarChar, "string", "str", false, false},
    {DataType::LongVarChar, "string", "str", false, true},
    {DataType::Char, "string", "str", true, false},
    {DataType::BSTR, "string", "bstr", false, false},
    {DataType::Variant, "string", "variant", false, false},
    {DataType::SmallInt, "i2", "", true, false},
    {DataType::Integer, "int", "", true, false},
    {DataType::Single, "r4", "", true, false},
    {DataType::Double, "float", "", true, false},
    {DataType::Currency, "i8", "currency", true, false},
    {DataType::BigInt, "i8", "", true, false},
    {DataType::TinyInt, "i1", "", true, false},
    {DataType::UnsignedTinyInt, "ui1", "", true, false},
    {DataType::Boolean, "boolean", "", true, false},
    {DataType::Numeric, "number", "numeric", true, false},
    {DataType::Decimal, "number", "decimal", true, false},
    {DataType::Date, "dateTime", "variantdate", true, false},
    {DataType::DBTimeStamp, "dateTime", "timestamp", true, false},
    {DataType::DBDate, "date", "", true, false},
    {DataType::DBTime, "time", "", true, false},
    {DataType::GUID, "uuid", "", true, false},
    {DataType::Binary, "bin.hex", "", true, false},
    {DataType::VarBinary, "bin.hex", "", false, false},
    {DataType::LongVarBinary, "bin.hex", "", false, true},
};

// Field attribute bits and the schema attributes that carry them.
struct AttrRow {
    int32_t bit;
    const char* name;
    bool onDatatype;  // written on s:datatype rather than s:AttributeType
};
constexpr AttrRow kAttrs[] = {
    {adFldMayDefer, "maydefer", false},      {adFldUpdatable, "write", false},
    {adFldUnknownUpdatable, "writeunknown", false}, {adFldIsNullable, "nullable", false},
    {adFldKeyColumn, "keycolumn", false},    {adFldRowID, "rowid", false},
    {adFldRowVersion, "rowver", false},      {adFldCacheDeferred, "cachedeferred", false},
    {adFldFixed, "fixedlength", true},       {adFldMayBeNull, "maybenull", true},
    {adFldLong, "long", true},
};

const TypeRow& rowOf(DataType t) {
    for (const auto& r : kTypes)
        if (r.type == t) return r;
    return kTypes[0];
}

// ---- Writing -------------------------------------------------------------------

void escape(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#x9;"; break;
        case '\n': out += "&#xA;"; break;
        case '\r': out += "&#xD;"; break;
        default: out += c;
        }
    }
}

bool isXmlName(std::string_view s) {
    if (s.empty()) return false;
    auto first = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; };
    if (!first(static_cast<unsigned char>(s[0]))) return false;
    if (s.size() >= 3 && (s[0] == 'x' || s[0] == 'X') && (s[1] == 'm' || s[1] == 'M') && (s[2] == 'l' || s[2] == 'L'))
        return false;
    for (unsigned char c : s)
        if (!first(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    return true;
}

std::string number(double d) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

std::string currencyText(int64_t scaled) {
    bool neg = scaled < 0;
    uint64_t u = neg ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::string s = std::to_string(u / 10000);
    uint64_t frac = u % 10000;
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%04u", static_cast<unsigned>(frac));
        std::string f(buf);
        while (f.back() == '0') f.pop_back();
        s += f;
    }
    return neg ? "-" + s : s;
}

std::string dateText(double serial, DataType t) {
    Date d{serial};
    Variant v(d);
    char buf[40];
    double secs = std::round((serial - std::floor(serial)) * 86400.0);
    int hh = static_cast<int>(secs / 3600), mi = static_cast<int>(std::fmod(secs, 3600) / 60),
        ss = static_cast<int>(std::fmod(secs, 60));
    if (secs >= 86400) hh = 23, mi = 59, ss = 59;
    if (t == DataType::DBTime) {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hh, mi, ss);
        return buf;
    }
    Date day{std::floor(serial)};
    Variant dv(day);
    int y = vb::Year(dv), m = vb::Month(dv), dd = vb::Day(dv);
    if (t == DataType::DBDate) std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, dd);
    else std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, dd, hh, mi, ss);
    return buf;
}

// The text of a value, or false for Null/Empty (the attribute is left out).
bool valueText(const Variant& raw, DataType t, std::string& out) {
    const Variant& v = raw.deref();
    if (v.isNull() || v.isEmpty()) return false;
    switch (t) {
    case DataType::Date: case DataType::DBDate: case DataType::DBTime: case DataType::DBTimeStamp:
        out = dateText(vb::CDate(v).serial, t);
        return true;
    case DataType::Boolean: out = vb::CBool(v) ? "True" : "False"; return true;
    case DataType::Currency: out = currencyText(vb::CCur(v).scaled); return true;
    default: break;
    }
    switch (v.type()) {
    case VarType::Double: out = number(v.asDouble()); return true;
    case VarType::Currency: out = currencyText(v.asCurrency().scaled); return true;
    case VarType::Boolean: out = v.asBool() ? "True" : "False"; return true;
    case VarType::Date: out = dateText(v.asDate().serial, DataType::DBTimeStamp); return true;
    default: out = vb::fixedText(v); return true;
    }
}

void writeRow(std::string& out, const std::vector<std::string>& names, const std::vector<FieldInfo>& fields,
              const std::vector<Variant>& values, const char* indent) {
    out += indent;
    out += "<z:row";
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!valueText(values[i], fields[i].type, text)) continue;
        out += ' ';
        out += names[i];
        out += "='";
        escape(out, text);
        out += '\'';
    }
    out += "/>\n";
}

// ---- Reading -------------------------------------------------------------------

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

std::string prop(xmlNode* n, const char* name, const char* ns) {
    xmlChar* v = ns ? xmlGetNsProp(n, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(ns))
                    : xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!v) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

bool hasProp(xmlNode* n, const char* name, const char* ns) {
    return xmlHasNsProp(n, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(ns)) != nullptr;
}

bool is(xmlNode* n, const char* ns, const char* local) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
           xmlStrEqual(n->ns->href, reinterpret_cast<const xmlChar*>(ns)) &&
           xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(local));
}

std::vector<xmlNode*> children(xmlNode* n) {
    std::vector<xmlNode*> out;
    for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) out.push_back(c);
    return out;
}

bool truthy(const std::string& s) { return s == "true" || s == "True" || s == "TRUE" || s == "1" || s == "-1"; }

[[noreturn]] void bad(const std::string& why) {
    throw adoError(err::BadArgument, "the XML is not a saved rowset: " + why);
}

int32_t intOf(const std::string& s, const std::string& what) {
    if (s.empty()) return 0;
    int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) bad(what + " \"" + s + "\" is not a number");
    return v;
}

bool isoDate(std::string_view s, double& serial) {
    int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0;
    char buf[40];
    if (s.size() >= sizeof buf) return false;
    std::copy(s.begin(), s.end(), buf);
    buf[s.size()] = '\0';
    int n = 0;
    if (std::sscanf(buf, "%4d-%2d-%2d%n", &y, &m, &d, &n) == 3) {
        const char* rest = buf + n;
        if (*rest == 'T' || *rest == ' ') {
            int k = 0;
            if (std::sscanf(rest + 1, "%2d:%2d:%2d%n", &hh, &mi, &ss, &k) < 2) return false;
        } else if (*rest) {
            return false;
        }
    } else if (std::sscanf(buf, "%2d:%2d:%2d", &hh, &mi, &ss) >= 2) {
        y = 1899, m = 12, d = 30;
    } else {
        return false;
    }
    if (m < 1 || m > 12 || d < 1 || d > 31 || hh > 23 || mi > 59 || ss > 59 || y < 100 || y > 9999) return false;
    serial = vb::DateSerial(y, m, d).serial;
    double t = (hh * 3600 + mi * 60 + ss) / 86400.0;
    serial += serial < 0 ? -t : t;
    return true;
}

Variant parseValue(const std::string& text, const FieldInfo& f) {
    try {
        switch (f.type) {
        case DataType::SmallInt: case DataType::TinyInt: case DataType::UnsignedTinyInt:
        case DataType::Integer: case DataType::BigInt: case DataType::Single: case DataType::Double:
        case DataType::Numeric: case DataType::Decimal: {
            double d = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
            if (ec != std::errc() || p != text.data() + text.size()) break;
            return coerce(Variant(d), f.type);
        }
        case DataType::Currency: {
            double d = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
            if (ec != std::errc() || p != text.data() + text.size()) break;
            const vb::FixedForm fixed;
            return Variant(vb::CCur(Variant(text)));
        }
        case DataType::Boolean:
            if (truthy(text)) return Variant(true);
            if (text == "false" || text == "False" || text == "FALSE" || text == "0") return Variant(false);
            break;
        case DataType::Date: case DataType::DBDate: case DataType::DBTime: case DataType::DBTimeStamp: {
            double serial = 0;
            if (isoDate(text, serial)) return Variant(Date{serial});
            break;
        }
        default: return Variant(text);
        }
    } catch (const ComError&) {
    }
    bad("the value \"" + text + "\" does not suit the field " + f.name);
}

struct Layout {
    std::vector<FieldInfo> fields;
    std::vector<std::string> xmlNames;
};

Layout readSchema(xmlNode* schema) {
    xmlNode* et = nullptr;
    for (xmlNode* c : children(schema))
        if (is(c, kNsS, "ElementType")) et = c;
    if (!et) bad("the schema has no s:ElementType");
    Layout l;
    for (xmlNode* a : children(et)) {
        if (!is(a, kNsS, "AttributeType")) continue;
        FieldInfo f;
        std::string xmlName = prop(a, "name", nullptr);
        if (xmlName.empty()) bad("an s:AttributeType has no name");
        f.name = hasProp(a, "name", kNsRs) ? prop(a, "name", kNsRs) : xmlName;
        f.baseTable = prop(a, "basetable", kNsRs);
        f.baseColumn = prop(a, "basecolumn", kNsRs);
        xmlNode* dt = nullptr;
        for (xmlNode* c : children(a))
            if (is(c, kNsS, "datatype")) dt = c;
        for (const auto& ar : kAttrs) {
            xmlNode* on = ar.onDatatype ? dt : a;
            if (on && truthy(prop(on, ar.name, kNsRs))) f.attributes |= ar.bit;
        }
        std::string dtType = dt ? prop(dt, "type", kNsDt) : std::string();
        std::string dbtype = dt ? prop(dt, "dbtype", kNsRs) : std::string();
        if (dtType.empty()) dtType = "string";
        bool fixed = (f.attributes & adFldFixed) != 0, isLong = (f.attributes & adFldLong) != 0;
        const TypeRow* best = nullptr;
        int bestScore = -1;
        for (const auto& r : kTypes) {
            if (dtType != r.dt) continue;
            int score = (dbtype == r.dbtype ? 4 : 0) + (fixed == r.fixed ? 1 : 0) + (isLong == r.isLong ? 2 : 0);
            if (score > bestScore) best = &r, bestScore = score;
        }
        if (!best) bad("unknown dt:type \"" + dtType + "\" for " + f.name);
        f.type = best->type;
        if (dt) {
            f.definedSize = intOf(prop(dt, "maxLength", kNsDt), "dt:maxLength");
            f.precision = static_cast<uint8_t>(intOf(prop(dt, "precision", kNsRs), "rs:precision"));
            f.numericScale = static_cast<uint8_t>(intOf(prop(dt, "scale", kNsRs), "rs:scale"));
        }
        l.fields.push_back(std::move(f));
        l.xmlNames.push_back(std::move(xmlName));
    }
    if (l.fields.empty()) bad("the schema declares no field");
    return l;
}

std::vector<Variant> readRow(xmlNode* row, const Layout& l, const std::vector<Variant>*) {
    std::vector<Variant> values(l.fields.size(), Variant(Null{}));
    for (xmlAttr* a = row->properties; a; a = a->next) {
        std::string name(reinterpret_cast<const char*>(a->name));
        size_t i = 0;
        while (i < l.xmlNames.size() && l.xmlNames[i] != name) ++i;
        if (i == l.xmlNames.size()) bad("z:row names an undeclared field \"" + name + "\"");
        xmlChar* v = xmlNodeListGetString(row->doc, a->children, 1);
        std::string text = v ? reinterpret_cast<const char*>(v) : "";
        if (v) xmlFree(v);
        values[i] = parseValue(text, l.fields[i]);
    }
    return values;
}

}  // namespace

std::string writeRowset(const RowsetData& data) {
    std::vector<std::string> names;
    std::string out;
    out += "<xml xmlns:s='";
    out += kNsS;
    out += "'\n\txmlns:dt='";
    out += kNsDt;
    out += "'\n\txmlns:rs='";
    out += kNsRs;
    out += "'\n\txmlns:z='";
    out += kNsZ;
    out += "'>\n<s:Schema id='RowsetSchema'>\n\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n";
    for (size_t i = 0; i < data.fields.size(); ++i) {
        const FieldInfo& f = data.fields[i];
        const TypeRow& t = rowOf(f.type);
        std::string xmlName = isXmlName(f.name) ? f.name : "c" + std::to_string(i + 1);
        names.push_back(xmlName);
        out += "\t\t<s:AttributeType name='";
        escape(out, xmlName);
        out += '\'';
        if (xmlName != f.name) {
            out += " rs:name='";
            escape(out, f.name);
            out += '\'';
        }
        out += " rs:number='" + std::to_string(i + 1) + "'";
        for (const auto& ar : kAttrs)
            if (!ar.onDatatype && (f.attributes & ar.bit)) out += std::string(" rs:") + ar.name + "='true'";
        if (!f.baseTable.empty()) {
            out += " rs:basetable='";
            escape(out, f.baseTable);
            out += '\'';
        }
        if (!f.baseColumn.empty()) {
            out += " rs:basecolumn='";
            escape(out, f.baseColumn);
            out += '\'';
        }
        out += ">\n\t\t\t<s:datatype dt:type='";
        out += t.dt;
        out += '\'';
        if (*t.dbtype) out += std::string(" rs:dbtype='") + t.dbtype + "'";
        out += " dt:maxLength='" + std::to_string(f.definedSize) + "'";
        if (f.precision) out += " rs:precision='" + std::to_string(f.precision) + "'";
        if (f.numericScale) out += " rs:scale='" + std::to_string(f.numericScale) + "'";
        int32_t bits = f.attributes | (t.fixed ? adFldFixed : 0) | (t.isLong ? adFldLong : 0);
        for (const auto& ar : kAttrs)
            if (ar.onDatatype && (bits & ar.bit)) out += std::string(" rs:") + ar.name + "='true'";
        out += "/>\n\t\t</s:AttributeType>\n";
    }
    out += "\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n";
    for (const RowImage& r : data.rows) {
        const std::vector<Variant>& orig = r.original.empty() ? r.current : r.original;
        switch (r.status) {
        case adRecNew:
            out += "\t<rs:insert>\n";
            writeRow(out, names, data.fields, r.current, "\t\t");
            out += "\t</rs:insert>\n";
            break;
        case adRecModified:
            out += "\t<rs:update>\n\t\t<rs:original>\n";
            writeRow(out, names, data.fields, orig, "\t\t\t");
            out += "\t\t</rs:original>\n";
            writeRow(out, names, data.fields, r.current, "\t\t");
            out += "\t</rs:update>\n";
            break;
        case adRecDeleted:
            out += "\t<rs:delete>\n";
            writeRow(out, names, data.fields, orig, "\t\t");
            out += "\t</rs:delete>\n";
            break;
        default: writeRow(out, names, data.fields, r.current, "\t"); break;
        }
    }
    out += "</rs:data>\n</xml>\n";
    return out;
}

RowsetData readRowset(std::string_view xml) {
    if (xml.size() > 0x7FFFFFFF) bad("the text is too large");
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "rowset.xml", nullptr,
                                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        const xmlError* e = xmlGetLastError();
        std::string why = e && e->message ? e->message : "malformed XML";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        if (e) why = "line " + std::to_string(e->line) + ": " + why;
        bad(why);
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) bad("no root element");
    xmlNode* schema = nullptr;
    xmlNode* data = nullptr;
    for (xmlNode* c : children(root)) {
        if (is(c, kNsS, "Schema")) schema = c;
        else if (is(c, kNsRs, "data")) data = c;
    }
    if (!schema) bad("no s:Schema");
    Layout l = readSchema(schema);
    RowsetData out;
    out.fields = l.fields;
    auto add = [&](RecordStatus st, std::vector<Variant> cur, std::vector<Variant> orig) {
        out.rows.push_back(RowImage{st, std::move(cur), std::move(orig)});
    };
    for (xmlNode* c : children(data)) {
        if (is(c, kNsZ, "row")) {
            add(adRecUnmodified, readRow(c, l, nullptr), {});
        } else if (is(c, kNsRs, "insert")) {
            for (xmlNode* r : children(c))
                if (is(r, kNsZ, "row")) add(adRecNew, readRow(r, l, nullptr), {});
        } else if (is(c, kNsRs, "delete")) {
            for (xmlNode* r : children(c))
                if (is(r, kNsZ, "row")) add(adRecDeleted, readRow(r, l, nullptr), {});
        } else if (is(c, kNsRs, "update")) {
            std::vector<Variant> orig;
            bool haveOrig = false;
            for (xmlNode* r : children(c)) {
                if (is(r, kNsRs, "original")) {
                    for (xmlNode* o : children(r))
                        if (is(o, kNsZ, "row")) orig = readRow(o, l, nullptr), haveOrig = true;
                } else if (is(r, kNsZ, "row")) {
                    if (!haveOrig) bad("rs:update without rs:original");
                    // The updated row carries every current value; a field it leaves out is Null.
                    add(adRecModified, readRow(r, l, nullptr), orig);
                    haveOrig = false;
                }
            }
            if (haveOrig) bad("rs:original without its updated row");
        }
    }
    return out;
}

}  // namespace orv::ado
