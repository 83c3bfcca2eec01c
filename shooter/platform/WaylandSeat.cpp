/*
 * Asks a Wayland compositor whether it announces a wl_seat, through library functions looked up at
 * run time. One call opens the library, connects, requests the registry and waits for one round
 * trip, during which the listener sets a flag on the caller's stack. The registry, the connection
 * and the library are then released in that order. An answer is given only when each of these
 * steps worked; any failure yields an empty optional.
 */
#include "WaylandSeat.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <wayland-client-core.h>

namespace {

// The registry's events, in the order of the protocol.
struct TRegistryListener
{
    // libwayland treats a listener as a plain array of function pointers indexed by event number,
    // so the order and signatures of these members must match the protocol.
    void (*global)(void* data, wl_proxy* registry, std::uint32_t name, const char* interface,
                   std::uint32_t version);
    void (*globalRemove)(void* data, wl_proxy* registry, std::uint32_t name);
};

// wl_display's request that makes the registry.
constexpr std::uint32_t getRegistry = 1;

void NoteGlobal(void* data, wl_proxy*, std::uint32_t, const char* interface, std::uint32_t)
{
    if (std::strcmp(interface, "wl_seat") == 0)
        *static_cast<bool*>(data) = true;
}

void IgnoreRemoval(void*, wl_proxy*, std::uint32_t) {}

// The library, open while the question is asked.
class TLibrary
{
public:
    TLibrary() : handle(dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL)) {}
    ~TLibrary()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    template <typename T> T* Find(const char* name) const
    {
        // With glibc a null handle makes dlsym search the whole program, so a library that failed
        // to open must not get that far.
        return handle != nullptr ? reinterpret_cast<T*>(dlsym(handle, name)) : nullptr;
    }

private:
    void* handle;
};

} // namespace

std::optional<bool> WaylandOffersSeat()
{
    // Declared first so that it is destroyed last: the pointers below lead into the library and
    // are dead once it closes.
    const TLibrary library;
    auto* const connect = library.Find<wl_display*(const char*)>("wl_display_connect");
    auto* const disconnect = library.Find<void(wl_display*)>("wl_display_disconnect");
    auto* const roundtrip = library.Find<int(wl_display*)>("wl_display_roundtrip");
    auto* const marshal = library.Find<wl_proxy*(wl_proxy*, std::uint32_t, const wl_interface*, std::uint32_t,
                                                 std::uint32_t, ...)>("wl_proxy_marshal_flags");
    auto* const version = library.Find<std::uint32_t(wl_proxy*)>("wl_proxy_get_version");
    auto* const addListener = library.Find<int(wl_proxy*, void (**)(void), void*)>("wl_proxy_add_listener");
    auto* const destroy = library.Find<void(wl_proxy*)>("wl_proxy_destroy");
    const auto* const registryInterface = library.Find<const wl_interface>("wl_registry_interface");
    if (!connect || !disconnect || !roundtrip || !marshal || !version || !addListener || !destroy ||
        !registryInterface)
        return std::nullopt;
    wl_display* const display = connect(nullptr);
    if (display == nullptr)
        return std::nullopt;
    auto* const proxy = reinterpret_cast<wl_proxy*>(display);
    wl_proxy* const registry = marshal(proxy, getRegistry, registryInterface, version(proxy), 0, nullptr);
    bool seat = false;
    static const TRegistryListener listener{NoteGlobal, IgnoreRemoval};
    std::optional<bool> answer;
    if (registry != nullptr) {
        // The listener must be in place before the round trip, which is when the announcements are
        // dispatched.
        addListener(registry, reinterpret_cast<void (**)(void)>(const_cast<TRegistryListener*>(&listener)),
                    &seat);
        if (roundtrip(display) >= 0)
            answer = seat;
        destroy(registry);
    }
    disconnect(display);
    return answer;
}
