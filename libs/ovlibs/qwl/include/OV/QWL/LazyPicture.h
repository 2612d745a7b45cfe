#pragma once

// A picture that exists per scale factor: a loader makes it for a scale, and a picture made for scale 1 stands in,
// resized, for a scale the loader has nothing for. Every scale asked for keeps its picture. UI thread only.

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace OV::UIA {
class Picture;
}

namespace OV::QWL {

class LazyPicture {
public:
    using Loader = std::function<std::shared_ptr<UIA::Picture>(float scale)>;

    LazyPicture() = default;
    explicit LazyPicture(Loader loader) : m_loader(std::move(loader)) {}
    LazyPicture(const LazyPicture&) = default;
    LazyPicture& operator=(const LazyPicture&) = default;
    // A moved-from picture has no cache left to hold its last picture.
    LazyPicture(LazyPicture&& other) noexcept
        : m_loader(std::move(other.m_loader)), m_cache(std::move(other.m_cache)), m_lastScale(other.m_lastScale),
          m_last(std::exchange(other.m_last, nullptr)) {}
    LazyPicture& operator=(LazyPicture&& other) noexcept {
        m_loader = std::move(other.m_loader);
        m_cache = std::move(other.m_cache);
        m_lastScale = other.m_lastScale;
        m_last = std::exchange(other.m_last, nullptr);
        return *this;
    }

    void setLoader(Loader loader) { m_loader = std::move(loader); }
    // Neither a loader nor a picture: the empty picture.
    bool isEmpty() const { return !m_loader && m_cache.empty(); }
    // The picture for the scale, or null when neither the loader nor a scale-1 picture gives one.
    std::shared_ptr<UIA::Picture> resolve(float scale) const;
    // The same picture, held by this object's cache as long as the object lives: painting reads it without taking
    // a count, and the scale it was last asked for is answered without a look into the cache.
    const UIA::Picture* resolvedAt(float scale) const;

private:
    std::shared_ptr<UIA::Picture> load(float scale) const;

    Loader m_loader;
    mutable std::map<float, std::shared_ptr<UIA::Picture>> m_cache;
    mutable float m_lastScale = 0.0f;
    mutable const UIA::Picture* m_last = nullptr; // m_cache's picture of m_lastScale, or null
};

} // namespace OV::QWL
