// The suite's object cache. clsObjectCacheFactory hands out the one cache of
// the process (late-bound GetObjectCache); the cache's GetInstance(progid)
// creates an object by ProgID once per ProgID (compared without regard to
// case) and thread, and hands the same instance out again on that thread.
// A ProgID that cannot be created raises 429 naming it; nothing is cached then.
// An object that answers IUnsharedInstance is handed out new on every call.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/com/dispatch.h"

namespace orv {

// Marks an object that holds the state of the one caller that asked for it
// (the plug-in manager's registered class): the cache never shares it.
struct IUnsharedInstance : IUnknown {
    static constexpr Guid iid = guid("{0E7B5A92-C3D4-4F16-9A8B-7D2E6C1F4B53}");
    using Base = IUnknown;

protected:
    ~IUnsharedInstance() = default;
};

struct IclsObjectCache : IDispatch {
    static constexpr Guid iid = guid("{95C51292-AB83-46F4-B09E-B05E9A07E1FE}");
    using Base = IDispatch;

    // The shared instance of `progId` for the calling thread, created on first use.
    virtual Ref<IUnknown> GetInstance(const std::string& progId) = 0;

protected:
    ~IclsObjectCache() = default;
};

class clsObjectCache final : public DispatchObject<clsObjectCache, IclsObjectCache> {
public:
    static const ClassInfo& classInfo();
    // The process's one cache.
    static Ref<clsObjectCache> shared();

    Ref<IUnknown> GetInstance(const std::string& progId) override;

private:
    std::mutex mutex_;
    std::map<std::pair<std::thread::id, std::string>, Ref<IUnknown>> instances_;
};

class clsObjectCacheFactory final : public DispatchObject<clsObjectCacheFactory, IDispatch> {
public:
    static const ClassInfo& classInfo();
    Ref<clsObjectCache> GetObjectCache() { return clsObjectCache::shared(); }
};

}  // namespace orv
