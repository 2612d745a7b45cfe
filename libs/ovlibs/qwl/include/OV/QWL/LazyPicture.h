#pragma once

// A picture that exists per scale factor: a loader makes it for a scale, and a picture made for scale 1 stands in,
// resized, for a scale the loader has nothing for. Every scale asked for keeps its picture. UI thread only.

#include <functional>
#include <map>
#include <memory>

namespace OV::UIA {
class Picture;
}

namespace OV::QWL {

class LazyPicture {
public:
    using Loader = std::function<std::shared_ptr<UIA::Picture>(float scale)>;

    LazyPicture() = default;
    explicit LazyPicture(Loader loader) : m_loader(std::move(loader)) {}

    void setLoader(Loader loader) { m_loader = std::move(loader); }
    // Neither a loader nor a picture: the empty picture.
    bool isEmpty() const { return !m_loader && m_cache.empty(); }
    // The picture for the scale, or null when neither the loader nor a scale-1 picture gives one.
    std::shared_ptr<UIA::Picture> resolve(float scale) const;

private:
    std::shared_ptr<UIA::Picture> load(float scale) const;

    Loader m_loader;
    mutable std::map<float, std::shared_ptr<UIA::Picture>> m_cache;
};

} // namespace OV::QWL
