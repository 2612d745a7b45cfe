#pragma once

namespace OV::hw::plenara_dirix::mk1_am::cmm::detail {

// One visitor made of several handlers, one per alternative of a variant.
template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace OV::hw::plenara_dirix::mk1_am::cmm::detail
