// Several lambdas as one visitor, for std::visit over a variant: a call that leaves an alternative
// without a matching lambda does not compile, which is what makes message dispatch exhaustive.
#pragma once

namespace protocol {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace protocol
