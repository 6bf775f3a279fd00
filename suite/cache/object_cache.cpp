/*
 * Hands out one shared object per thread and class name, creating it on first request. A request
 * looks under the lock, creates outside it and locks again to store the result. Objects that
 * answer to IUnsharedInstance skip the last step, so each request for them creates a new one.
 */
#include "suite/cache/object_cache.h"

#include "platform/com/class_registry.h"
#include "platform/com/names.h"

namespace orv {

Ref<clsObjectCache> clsObjectCache::shared() {
    static const Ref<clsObjectCache> cache = make<clsObjectCache>();
    return cache;
}

Ref<IUnknown> clsObjectCache::GetInstance(const std::string& progId) {
    std::string key;
    // Folding lets spellings that differ only in ASCII letter case share a slot.
    for (char c : progId) key += foldAscii(c);
    auto slot = std::make_pair(std::this_thread::get_id(), key);
    {
        std::lock_guard lock(mutex_);
        if (auto it = instances_.find(slot); it != instances_.end()) return it->second;
    }
    // Created outside the lock: a constructor may ask this cache for its own services.
    Ref<IUnknown> made;
    try {
        made = CreateObject(progId);
    } catch (const ComError& e) {
        // Other creation errors are raised again under this one number, with the class name in
        // front.
        if (e.number() == vberr::CannotCreateObject) throw;
        throw ComError(vberr::CannotCreateObject, progId + ": " + e.description(), e.source());
    }
    if (query<IUnsharedInstance>(made)) return made;
    std::lock_guard lock(mutex_);
    // The constructor may have filled this very slot through a nested request. emplace then keeps
    // the earlier object, and that one is returned instead of the one made here.
    auto [it, fresh] = instances_.emplace(slot, made);
    return it->second;
}

const ClassInfo& clsObjectCache::classInfo() {
    using T = clsObjectCache;
    static const ClassInfo info = Members<T>("clsObjectCache", "ORVObjectCache.clsObjectCache",
                                             guid("{9C5B0266-CD5E-49B9-A633-D674F94F33ED}"), IclsObjectCache::iid)
                                      .method("GetInstance", {param("ProgID", VarType::String)}, VarType::Object,
                                              [](T& o, CallArgs& a) { return Variant(o.GetInstance(a[0].asString())); })
                                      .build();
    return info;
}

const ClassInfo& clsObjectCacheFactory::classInfo() {
    using T = clsObjectCacheFactory;
    static const ClassInfo info =
        Members<T>("clsObjectCacheFactory", "ORVObjectCache.clsObjectCacheFactory",
                   guid("{C49E3BEE-2287-4C1F-B3C9-841C68F70021}"), guid("{64F2F71F-7278-4805-89DB-AD941ACAF817}"))
            .method("GetObjectCache", {}, VarType::Object, [](T& o, CallArgs&) { return Variant(o.GetObjectCache()); })
            .build();
    return info;
}

}  // namespace orv
