// The transaction object and its member table.
#include "suite/db/transaction.h"

#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"

namespace orv::db {

Ref<clsTransazione> cloneTransaction(const TransactionState& from) {
    auto c = make<clsTransazione>();
    auto& s = c->state();
    s.tipoUpdateBatch = from.tipoUpdateBatch;
    s.infoSystemDaTransazione = from.infoSystemDaTransazione;
    s.database = from.database;
    s.mirrorServer = from.mirrorServer;
    s.parametro = from.parametro;
    s.traceRoad = from.traceRoad;
    return c;
}

Ref<clsTransazione> clsTransazione::Clona() const { return cloneTransaction(st_); }

namespace {
void impostaConnessioneXml(TransactionState& st, const std::string& text) {
    constexpr const char* kSource = "ORVTransazione.clsTransazione.ImpostaConnessioneXml";
    if (st.openLevel > 0) throw ComError(dberr::State, "ImpostaConnessioneXml: the connection is open", kSource);
    Ref<xml::DomDocument> doc = xml::DomDocument::create();
    if (!doc->loadXML(text)) throw ComError(doc->parseError().errorCode, "ImpostaConnessioneXml: " + doc->parseError().reason, kSource);
    xml::Node root = doc->documentElement();
    if (root.isNothing() || root.nodeName() != "Connessione")
        throw ComError(vberr::InvalidCall, "ImpostaConnessioneXml: the root element must be <Connessione>", kSource);
    xml::Node database = root.selectSingleNode("StringaDatabase");
    if (database.isNothing() || database.text().empty())
        throw ComError(vberr::InvalidCall, "ImpostaConnessioneXml: <StringaDatabase> names no database", kSource);
    st.database = database.text();
    xml::Node flag = root.selectSingleNode("InfoSystemDaTransazione");
    st.infoSystemDaTransazione = !flag.isNothing() && flag.text() == "1";
}
}  // namespace

TransactionState& transactionOf(const Variant& v) {
    const Variant& d = v.deref();
    if (!d.holdsObject())
        throw vbError(vberr::ObjectVariableNotSet, "the transaction object is Nothing", "ORVDB.clsDB");
    auto t = query<ITransactionState>(d.asUnknown());
    if (!t) throw vbError(vberr::TypeMismatch, "the object given is not a transaction object", "ORVDB.clsDB");
    return t->state();  // the caller's variable keeps the object alive
}

const ClassInfo& clsTransazione::classInfo() {
    using T = clsTransazione;
    static const ClassInfo info =
        Members<T>("clsTransazione", "ORVTransazione.clsTransazione", clsid,
                   guid("{B3F0A8D6-5C21-4E97-8A4B-0D6E2F1C7A36}"))
            .get("TipoUpdateBatch", {}, VarType::Long, [](T& o, CallArgs&) { return Variant(o.st_.tipoUpdateBatch); })
            .let("TipoUpdateBatch", {param("value", VarType::Long)},
                 [](T& o, CallArgs& a) { o.st_.tipoUpdateBatch = a[0].asLong(); return Variant(); })
            .get("InfoSystemDaTransazione", {}, VarType::Boolean,
                 [](T& o, CallArgs&) { return Variant(o.st_.infoSystemDaTransazione); })
            .let("InfoSystemDaTransazione", {param("value", VarType::Boolean)},
                 [](T& o, CallArgs& a) { o.st_.infoSystemDaTransazione = a[0].asBool(); return Variant(); })
            .get("StringaDatabase", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.st_.databaseSetting()); })
            .let("StringaDatabase", {param("value", VarType::String)},
                 [](T& o, CallArgs& a) {
                     if (o.st_.openLevel > 0)
                         throw ComError(dberr::State, "StringaDatabase: the connection is open", "ORVTransazione.clsTransazione");
                     o.st_.database = a[0].asString();
                     return Variant();
                 })
            .get("NomeServerConnessioneMirror", {}, VarType::String,
                 [](T& o, CallArgs&) { return Variant(o.st_.mirrorServer); })
            .let("NomeServerConnessioneMirror", {param("value", VarType::String)},
                 [](T& o, CallArgs& a) { o.st_.mirrorServer = a[0].asString(); return Variant(); })
            .get("ParametroTransazione", {}, VarType::Long, [](T& o, CallArgs&) { return Variant(o.st_.parametro); })
            .let("ParametroTransazione", {param("value", VarType::Long)},
                 [](T& o, CallArgs& a) { o.st_.parametro = a[0].asLong(); return Variant(); })
            .get("LivelloApertura", {}, VarType::Long, [](T& o, CallArgs&) { return Variant(o.st_.openLevel); })
            .get("ConnessioneAperta", {}, VarType::Boolean,
                 [](T& o, CallArgs&) { return Variant(o.st_.session().connection != nullptr); })
            .get("TransazioneAperta", {}, VarType::Boolean,
                 [](T& o, CallArgs&) { return Variant(o.st_.session().transactionOpen); })
            .get("Token", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.st_.session().token); })
            .method("Clona", {}, VarType::Object, [](T& o, CallArgs&) { return Variant(o.Clona()); })
            // The connection as a stateless caller describes it:
            // <Connessione><StringaDatabase>…</StringaDatabase><InfoSystemDaTransazione>1</InfoSystemDaTransazione></Connessione>.
            .method("ImpostaConnessioneXml", {param("a_xmlConnessione", VarType::String)}, VarType::Empty,
                    [](T& o, CallArgs& a) {
                        impostaConnessioneXml(o.st_, vb::CStr(a[0]));
                        return Variant();
                    })
            // Test hook: the k-th statement run from now on this transaction's connection fails,
            // as the engine would fail it, so tests can prove a write all-or-nothing.
            .method("FailStatement", {param("k", VarType::Long)}, VarType::Empty,
                    [](T& o, CallArgs& a) {
                        o.st_.failAt = a[0].asLong();
                        o.st_.armFailure();
                        return Variant();
                    })
            // Measurement hook: the exchanges its connection has had with a
            // database server so far (0 in process, or with no connection open).
            .get("RoundTrips", {}, VarType::Double,
                 [](T& o, CallArgs&) {
                     const auto& c = o.st_.session().connection;
                     return Variant(c ? static_cast<double>(c->roundTrips()) : 0.0);
                 })
            .build();
    return info;
}

}  // namespace orv::db
