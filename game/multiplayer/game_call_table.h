// The remote calls of a room game, each once: its name on the wire, its arguments in order, who
// may send it and when it applies. The senders and the receiving dispatch are both made from this
// table at compile time: `Send<calls::Name>(args...)` only exists for a call listed here and only
// takes its exact argument types, and registering the table needs a handler for every call.
// An outside client sees the same names, argument order and types as ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "platform/rooms/remote_call.h"

namespace game {

enum class CallSender {
  Master,     // taken only from the room's master client
  AnyPlayer,  // every player throws, hits and returns props
};

enum class CallApplies {
  Always,  // also outside a game: the session start, retry, leave and heartbeat
  InGame,  // changes only a game in progress on this peer
};

// A call's name as a template argument.
template <size_t N>
struct WireName {
  char text[N];
  constexpr WireName(const char (&name)[N]) {  // NOLINT: implicit on purpose
    for (size_t i = 0; i < N; ++i) text[i] = name[i];
  }
};

template <WireName Name, CallSender From, CallApplies When, class... Args>
struct RemoteCallSpec {
  static constexpr std::string_view name{Name.text, sizeof(Name.text) - 1};
  static constexpr CallSender sender = From;
  static constexpr CallApplies applies = When;
  using Arguments = std::tuple<Args...>;
};

namespace calls {

using enum CallSender;
using enum CallApplies;

// The master runs the game.
struct LoadLevel : RemoteCallSpec<"LoadLevel", Master, Always, bool> {};
struct StartGameRPC : RemoteCallSpec<"StartGameRPC", Master, InGame, int32_t> {};
struct ChangeUIRPC : RemoteCallSpec<"ChangeUIRPC", Master, InGame> {};
struct StartSmashStageRPC : RemoteCallSpec<"StartSmashStageRPC", Master, InGame, int32_t> {};
struct UpdateLeaveTextRPC : RemoteCallSpec<"UpdateLeaveTextRPC", Master, InGame, int32_t, int32_t> {};
struct UpdateThumbnailsRPC : RemoteCallSpec<"UpdateThumbnailsRPC", Master, InGame, int32_t> {};
struct UpdateTimerHUDTextRPC : RemoteCallSpec<"UpdateTimerHUDTextRPC", Master, InGame, float> {};
struct ShowSummaryScreenRPC : RemoteCallSpec<"ShowSummaryScreenRPC", Master, InGame, float, int32_t> {};
struct CloseSummaryScreenRPC : RemoteCallSpec<"CloseSummaryScreenRPC", Master, InGame> {};
struct LoadNextStageRPC : RemoteCallSpec<"LoadNextStageRPC", Master, InGame, int32_t> {};
struct DecrementScoreRPC : RemoteCallSpec<"DecrementScoreRPC", Master, InGame, int32_t> {};
struct GameOver : RemoteCallSpec<"GameOver", Master, InGame> {};
struct Retry : RemoteCallSpec<"Retry", Master, Always> {};
struct LeaveRoom : RemoteCallSpec<"LeaveRoom", Master, Always> {};
struct MasterConnectedRpc : RemoteCallSpec<"MasterConnectedRpc", Master, Always> {};

// The master spawns.
struct ChangePropParentAndEnableRPC
    : RemoteCallSpec<"ChangePropParentAndEnableRPC", Master, InGame, int32_t, std::string> {};
struct SetPropPositionRPC : RemoteCallSpec<"SetPropPositionRPC", Master, InGame, int32_t, engine::Vector3> {};
struct UnfreezeConstraintsRPC : RemoteCallSpec<"UnfreezeConstraintsRPC", Master, InGame, int32_t> {};
struct RemoveObjectFromListRPC : RemoteCallSpec<"RemoveObjectFromListRPC", Master, InGame, bool, int32_t> {};

// Every player throws and hits.
struct IncrementScoreRPC : RemoteCallSpec<"IncrementScoreRPC", AnyPlayer, InGame, int32_t> {};
struct IncreaseConveyorSpeedRPC : RemoteCallSpec<"IncreaseConveyorSpeedRPC", AnyPlayer, InGame> {};
// The ball's direction, the thrower's position and the thrower's name.
struct BallDirectionRPC : RemoteCallSpec<"BallDirectionRPC", AnyPlayer, InGame, float, float, float, float,
                                         float, float, std::string> {};
struct MoveObjectAwayRPC : RemoteCallSpec<"MoveObjectAwayRPC", AnyPlayer, InGame, int32_t, bool> {};
struct SmashGlassRPC : RemoteCallSpec<"SmashGlassRPC", AnyPlayer, InGame, int32_t> {};
struct SmashSodaCanRPC : RemoteCallSpec<"SmashSodaCanRPC", AnyPlayer, InGame, int32_t> {};
struct SmashOilCanRPC : RemoteCallSpec<"SmashOilCanRPC", AnyPlayer, InGame, int32_t> {};
struct SmashAllergyRPC : RemoteCallSpec<"SmashAllergyRPC", AnyPlayer, InGame, int32_t> {};
struct SmashGlassfulRPC : RemoteCallSpec<"SmashGlassfulRPC", AnyPlayer, InGame, int32_t> {};
struct SmashPETRPC : RemoteCallSpec<"SmashPETRPC", AnyPlayer, InGame, int32_t> {};
struct SmashWatermelonRPC : RemoteCallSpec<"SmashWatermelonRPC", AnyPlayer, InGame, int32_t> {};
struct SmashPineappleRPC : RemoteCallSpec<"SmashPineappleRPC", AnyPlayer, InGame, int32_t> {};
struct SmashFruitsRPC : RemoteCallSpec<"SmashFruitsRPC", AnyPlayer, InGame, int32_t> {};

}  // namespace calls

template <class... Calls>
struct CallList {};

using GameCallTable =
    CallList<calls::LoadLevel, calls::StartGameRPC, calls::ChangeUIRPC, calls::StartSmashStageRPC,
             calls::UpdateLeaveTextRPC, calls::UpdateThumbnailsRPC, calls::UpdateTimerHUDTextRPC,
             calls::ShowSummaryScreenRPC, calls::CloseSummaryScreenRPC, calls::LoadNextStageRPC,
             calls::DecrementScoreRPC, calls::GameOver, calls::Retry, calls::LeaveRoom,
             calls::MasterConnectedRpc, calls::ChangePropParentAndEnableRPC, calls::SetPropPositionRPC,
             calls::UnfreezeConstraintsRPC, calls::RemoveObjectFromListRPC, calls::IncrementScoreRPC,
             calls::IncreaseConveyorSpeedRPC, calls::BallDirectionRPC, calls::MoveObjectAwayRPC,
             calls::SmashGlassRPC, calls::SmashSodaCanRPC, calls::SmashOilCanRPC, calls::SmashAllergyRPC,
             calls::SmashGlassfulRPC, calls::SmashPETRPC, calls::SmashWatermelonRPC, calls::SmashPineappleRPC,
             calls::SmashFruitsRPC>;

// Two calls of one name would reach one handler: the table never has them.
template <class... Calls>
constexpr bool NamesDistinct(CallList<Calls...>) {
  constexpr std::string_view names[] = {Calls::name...};
  for (size_t i = 0; i < sizeof...(Calls); ++i)
    for (size_t j = i + 1; j < sizeof...(Calls); ++j)
      if (names[i] == names[j]) return false;
  return true;
}
static_assert(NamesDistinct(GameCallTable{}), "two calls of the table share a wire name");

// ---- how each argument type travels ----

template <class T>
struct WireType;
template <>
struct WireType<bool> {
  static constexpr platform::RemoteValueType type = platform::RemoteValueType::Bool;
  static platform::RemoteValue Encode(bool v) { return v; }
  static bool Decode(const platform::RemoteCallInfo& call, size_t i) { return *call.Get<bool>(i); }
};
template <>
struct WireType<int32_t> {
  static constexpr platform::RemoteValueType type = platform::RemoteValueType::Int;
  static platform::RemoteValue Encode(int32_t v) { return v; }
  static int32_t Decode(const platform::RemoteCallInfo& call, size_t i) { return *call.Get<int32_t>(i); }
};
template <>
struct WireType<float> {
  static constexpr platform::RemoteValueType type = platform::RemoteValueType::Float;
  static platform::RemoteValue Encode(float v) { return v; }
  static float Decode(const platform::RemoteCallInfo& call, size_t i) { return *call.Get<float>(i); }
};
template <>
struct WireType<std::string> {
  static constexpr platform::RemoteValueType type = platform::RemoteValueType::Text;
  static platform::RemoteValue Encode(const std::string& v) { return v; }
  static const std::string& Decode(const platform::RemoteCallInfo& call, size_t i) {
    return *call.Get<std::string>(i);
  }
};
template <>
struct WireType<engine::Vector3> {
  static constexpr platform::RemoteValueType type = platform::RemoteValueType::Vector;
  static platform::RemoteValue Encode(engine::Vector3 v) { return platform::ToWire(v); }
  static engine::Vector3 Decode(const platform::RemoteCallInfo& call, size_t i) {
    return platform::FromWire(*call.Get<rooms::Vec3>(i));
  }
};

template <class Call>
std::vector<platform::RemoteValueType> WireTypesOf() {
  return std::apply(
      [](auto... none) { return std::vector<platform::RemoteValueType>{WireType<decltype(none)>::type...}; },
      typename Call::Arguments{});
}

// True when the values given are exactly the call's arguments (no conversion, no narrowing).
template <class Call, class... Given>
inline constexpr bool kArgumentsMatch =
    std::is_same_v<std::tuple<std::remove_cvref_t<Given>...>, typename Call::Arguments>;

template <class Call, class... Given>
std::vector<platform::RemoteValue> EncodeCall(const Given&... values) {
  static_assert(kArgumentsMatch<Call, Given...>, "these values are not the call's arguments in the table");
  return {WireType<std::remove_cvref_t<Given>>::Encode(values)...};
}

// Calls `handler(Call{}, call, args...)` with the arguments decoded in order. The view checked their
// types before this runs.
template <class Call, class Handler>
void DecodeAndRun(const platform::RemoteCallInfo& call, Handler&& handler) {
  [&]<size_t... I>(std::index_sequence<I...>) {
    handler(Call{}, call, WireType<std::tuple_element_t<I, typename Call::Arguments>>::Decode(call, I)...);
  }
  (std::make_index_sequence<std::tuple_size_v<typename Call::Arguments>>{});
}

}  // namespace game
