// Remote calls, networked creation and a hostile client, with a real server and clients.
#include <random>

#include "engine/core/templates.h"
#include "tests/platform/rooms/room_test_harness.h"

namespace rooms_test {
namespace {

using rooms::Value;
using rooms::ValueType;

// Every argument type, with values that show a wrong byte order or a lost sign at once.
std::vector<Value> EveryType(int32_t serial) {
  // The serial must stay first: handlers and checks read it back with Get<int32_t>(0), and the
  // checks rebuild the whole list from it to compare. The smallest int is written as -2147483647 -
  // 1 because 2147483648 does not fit an int. The string of 300 characters has a length that one
  // byte cannot hold.
  return {serial,
          -1.5e-3f * float(serial),
          serial % 2 == 0,
          std::string("Pfandflasche \xE2\x99\xBB #") + std::to_string(serial),
          rooms::Vec3{1.25f, -2.5f, float(serial)},
          std::vector<int32_t>{-2147483647 - 1, 0, 2147483647, serial},
          std::vector<float>{0.1f, -0.0f, 3.4e38f},
          std::vector<bool>{true, false, true},
          std::vector<std::string>{"", "glass", std::string(300, 'x')},
          std::vector<rooms::Vec3>{{0, 0, 0}, {-1, 2, -3}}};
}

// Must follow the order in which EveryType puts its values. The same list is given at registration
// and to Matches, so a value added there needs its type here.
const std::vector<ValueType> kEveryType = {ValueType::Int,        ValueType::Float,     ValueType::Bool,
                                           ValueType::Text,       ValueType::Vector,    ValueType::IntArray,
                                           ValueType::FloatArray, ValueType::BoolArray, ValueType::TextArray,
                                           ValueType::VectorArray};

// Ann and Bob each send 40 calls, and a sender gets its own calls back too, so a peer should end
// with 2 * 40 = 80. Ann enters first and is actor 1, Bob is actor 2; their serials start at 1000
// and 2000.
TEST_F(RoomsFixture, RemoteCallsReachEveryoneInSendOrderWithTheirArguments) {
  constexpr int kViewId = 7;  // the game's one networked scene object
  constexpr int kCallsEach = 40;
  TestPeer& ann = InRoom("Ann", "Calls", {}, true);
  TestPeer& bob = InRoom("Bob", "Calls");
  TestPeer& cid = InRoom("Cid", "Calls");
  std::map<std::string, std::vector<std::pair<int, int32_t>>> handled;  // peer -> (sender, serial)
  for (TestPeer* p : {&ann, &bob, &cid}) {
    std::string who = (*p)->playerName();
    AddSceneView(*p, kViewId)
        .RegisterRemoteCall("EveryTypeRPC", kEveryType,
                            [&handled, who](const platform::RemoteCallInfo& call) {
                              handled[who].push_back({call.senderActor, *call.Get<int32_t>(0)});
                            });
  }
  // Interleaved senders; each sender's own order must survive.
  for (int i = 0; i < kCallsEach; ++i) {
    ASSERT_TRUE(ann->SendRemoteCall(kViewId, "EveryTypeRPC", EveryType(1000 + i)));
    ASSERT_TRUE(bob->SendRemoteCall(kViewId, "EveryTypeRPC", EveryType(2000 + i)));
    // A frame runs after i = 0, 3, 6 and so on up to 39, so up to three passes of calls are made
    // between two frames, and order has to hold within such a batch as well as across batches.
    if (i % 3 == 0) engine_.Step();
  }
  ASSERT_TRUE(Until([&] {
    return ann.calls.size() == 2 * kCallsEach && bob.calls.size() == 2 * kCallsEach &&
           cid.calls.size() == 2 * kCallsEach;
  }));

  for (TestPeer* p : {&ann, &bob, &cid}) {
    SCOPED_TRACE((*p)->playerName());
    // The next serial due from each actor. If 1001 went missing, 1002 would be compared with 1001
    // and fail; a repeat or a swap fails likewise. An actor other than 1 or 2 would start at 0,
    // which nobody sends.
    std::map<int, int32_t> nextSerial = {{1, 1000}, {2, 2000}};
    for (const auto& call : p->calls) {
      ASSERT_EQ(call.name, "EveryTypeRPC");
      ASSERT_TRUE(call.Matches(kEveryType));
      int32_t serial = *call.Get<int32_t>(0);
      EXPECT_EQ(serial, nextSerial[call.senderActor]++);
      // Byte for byte the same arguments as sent.
      EXPECT_TRUE(call.args == EveryType(serial));
    }
    EXPECT_EQ(handled[(*p)->playerName()].size(), size_t(2 * kCallsEach));
  }
  // The server puts one order on the room: every peer saw the same sequence.
  EXPECT_EQ(handled["Ann"], handled["Bob"]);
  EXPECT_EQ(handled["Ann"], handled["Cid"]);
}

// The master's quit at the end of a game: "LeaveRoom" to everyone, its own leave and the goodbye all
// go out in one frame. The goodbye must not throw away what is still queued before it.
TEST_F(RoomsFixture, ACallAndALeaveSentJustBeforeDisconnectingStillReachTheOthers) {
  constexpr int kViewId = 7;
  TestPeer& ann = InRoom("Ann", "Goodbye", {}, true);
  TestPeer& bob = InRoom("Bob", "Goodbye");
  AddSceneView(bob, kViewId).RegisterRemoteCall("LeaveRoom", {}, [](const platform::RemoteCallInfo&) {});
  // No frame runs between the call, the leave and the disconnect. Ann has no view 7 of her own,
  // and the send must succeed even so.
  ASSERT_TRUE(ann->SendRemoteCall(kViewId, "LeaveRoom", {}));
  ASSERT_TRUE(ann->LeaveRoom());
  ann->Disconnect();
  ASSERT_TRUE(Until([&] { return bob.Saw("gone:Ann"); }));
  // The call was sent before the leave, so once Bob has seen Ann go it must already be here; it
  // gets no wait of its own.
  ASSERT_EQ(bob.calls.size(), 1u) << "the call went down with the connection";
  EXPECT_EQ(bob.calls[0].name, "LeaveRoom");
  EXPECT_TRUE(Until([&] { return ann.disconnectCause != platform::DisconnectCause::None; }))
      << "the goodbye itself still ends the connection";
}

TEST_F(RoomsFixture, CallsWithWrongArgumentsOrUnknownTargetsAreDroppedAndLaterCallsStillRun) {
  TestPeer& ann = InRoom("Ann", "Typed", {}, true);
  int handledValue = 0;
  AddSceneView(ann, 3).RegisterRemoteCall(
      "IncrementScoreRPC", {ValueType::Int},
      [&](const platform::RemoteCallInfo& c) { handledValue += *c.Get<int32_t>(0); });
  ASSERT_TRUE(ann->SendRemoteCall(3, "IncrementScoreRPC", {std::string("ten")}));
  ASSERT_TRUE(ann->SendRemoteCall(3, "NoSuchRPC", {}));
  ASSERT_TRUE(ann->SendRemoteCall(999, "IncrementScoreRPC", {int32_t(1)}));
  ASSERT_TRUE(ann->SendRemoteCall(3, "IncrementScoreRPC", {int32_t(10)}));
  // Dropped calls are recorded too, so four arrivals cover all that was sent, with the good one
  // last. The sum tells them apart: running the call for 999 on view 3 would give 11 instead of
  // 10.
  ASSERT_TRUE(Until([&] { return ann.calls.size() == 4; }));
  EXPECT_EQ(handledValue, 10);
  EXPECT_TRUE(log_.ContainsSubstring("\"IncrementScoreRPC\" from actor 1 has the wrong arguments"));
  EXPECT_TRUE(log_.ContainsSubstring("\"NoSuchRPC\" has no handler on network ID 3"));
  EXPECT_TRUE(log_.ContainsSubstring("for unknown network ID 999"));
}

TEST_F(RoomsFixture, NetworkedCreationHasEqualIdsOnEveryPeer) {
  // The peers share this one engine, so a single registration serves all of them. The child Lid
  // lets the test see that a copy was built by the template and is not a bare object.
  engine_.templates().Register(
      {"Crate", [](engine::GameObject& root) { engine::GameObject::Create("Lid", &root.transform()); }});
  TestPeer& ann = InRoom("Ann", "Build", {}, true);
  TestPeer& bob = InRoom("Bob", "Build");
  engine::GameObject* first = ann->Instantiate("Crate", {1, 2, 3}, engine::Quaternion::Identity());
  engine::GameObject* second = bob->Instantiate("Crate", {4, 5, 6}, engine::Quaternion::Identity());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Instantiate returns at once, with an ID made of the creator's actor number times 1000, plus 1
  // for its first object. Ann gets 1001 and Bob 2001, so the IDs differ although no frame has run
  // in which either could learn of the other's object.
  EXPECT_EQ(first->GetComponent<platform::NetworkView>()->viewID, 1 * 1000 + 1);
  EXPECT_EQ(second->GetComponent<platform::NetworkView>()->viewID, 2 * 1000 + 1);
  EXPECT_EQ(ann->Instantiate("Unknown", {}, {}), nullptr);

  ASSERT_TRUE(Until([&] { return ann->FindView(2001) && bob->FindView(1001); }));
  TestPeer& cid = InRoom("Cid", "Build");  // a later joiner gets what exists
  ASSERT_TRUE(Until([&] { return cid->FindView(1001) && cid->FindView(2001); }));
  for (TestPeer* p : {&ann, &bob, &cid}) {
    SCOPED_TRACE((*p)->playerName());
    platform::NetworkView* view = (*p)->FindView(1001);
    EXPECT_EQ(view->templateName, "Crate");
    EXPECT_EQ(view->creatorActor, 1);
    EXPECT_EQ(view->transform().position(), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(view->transform().childCount(), 1u);
    EXPECT_EQ((*p)->FindView(2001)->transform().position(), (engine::Vector3{4, 5, 6}));
  }

  // Calls to a created object reach its copy everywhere.
  int hits = 0;
  for (TestPeer* p : {&ann, &bob, &cid})
    (*p)->FindView(2001)->RegisterRemoteCall("SmashGlassRPC", {ValueType::Int},
                                             [&hits](const platform::RemoteCallInfo&) { ++hits; });
  ASSERT_TRUE(cid->SendRemoteCall(2001, "SmashGlassRPC", {int32_t(2001)}));
  ASSERT_TRUE(Until([&] { return hits == 3; }));

  // Only its creator or the master may destroy it; then it is gone everywhere.
  EXPECT_FALSE(cid->DestroyNetworked(2001));
  // Bob created 2001 and Ann is the master. Cid is neither, so the client refuses the request
  // above on the spot, while Ann may remove an object that is not hers.
  ASSERT_TRUE(ann->DestroyNetworked(2001));
  ASSERT_TRUE(Until([&] { return !bob->FindView(2001) && !cid->FindView(2001); }));
}

TEST_F(RoomsFixture, AClientSendingGarbageIsDroppedWhileTheOthersPlayOn) {
  TestPeer& ann = InRoom("Ann", "Arena", {}, true);
  TestPeer& bob = InRoom("Bob", "Arena");
  TestPeer& mallory = InRoom("Mallory", "Arena");
  int heartbeats = 0;
  for (TestPeer* p : {&ann, &bob})
    AddSceneView(*p, 1).RegisterRemoteCall("MasterConnectedRpc", {},
                                           [&heartbeats](const auto&) { ++heartbeats; });

  std::mt19937 rng(1234);
  int sent = 0;
  for (int i = 0; i < 20 && mallory.disconnectCause == platform::DisconnectCause::None; ++i) {
    // Between 1 and 200 bytes and never empty, because the first byte is overwritten below. The
    // fixed seed repeats the same junk on each run.
    std::vector<uint8_t> junk(1 + rng() % 200);
    for (auto& b : junk) b = uint8_t(rng());
    junk[0] = rooms::kProtocolVersion;  // looks like ours, to reach the decoder
    mallory->SendRaw(junk);
    ASSERT_TRUE(ann->SendRemoteCall(1, "MasterConnectedRpc", {}));
    ++sent;
    engine_.Step();
  }
  ASSERT_TRUE(Until([&] { return mallory.disconnectCause != platform::DisconnectCause::None; }));
  EXPECT_EQ(mallory.disconnectCause, platform::DisconnectCause::KickedByServer);
  ASSERT_TRUE(Until([&] { return ann.Saw("gone:Mallory") && bob.Saw("gone:Mallory"); }));
  EXPECT_TRUE(log_.ContainsSubstring("repeated bad messages"));

  for (int i = 0; i < 10; ++i, ++sent) ASSERT_TRUE(ann->SendRemoteCall(1, "MasterConnectedRpc", {}));
  // Ann and Bob have handlers and Mallory has none, so a call counts twice: 20 from the loop and
  // 10 after it would make 60. The loop can end early on the kick, which is why sent is counted
  // and not assumed.
  ASSERT_TRUE(Until([&] { return heartbeats == 2 * sent; }));
  EXPECT_EQ(ann->PlayerList().size(), 2u);
}

}  // namespace
}  // namespace rooms_test
