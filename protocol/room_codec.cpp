/*
 * Turns the room protocol's messages into bytes and back. A message is a version byte, a type byte
 * and then its fields in a fixed order, with little-endian numbers and with counts ahead of texts
 * and lists. Writer and Reader offer the same method names, so one Fields template per message
 * drives either of them. Encode picks the Fields overload by visiting the variant; Decode finds
 * the alternative whose type matches the second byte and lets Reader fill it. Limits and text
 * rules are enforced on reading, where the first error stops all further reading and becomes the
 * result's error.
 */
#include "protocol/room_codec.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace rooms {

bool IsKnownRegion(uint8_t region) {
  for (uint8_t r : kRegions)
    if (r == region) return true;
  return false;
}

// The type comes from the static kType of whichever alternative the variant holds, so a new
// message needs no entry in a table here.
MessageType TypeOf(const Message& m) {
  return std::visit([](const auto& message) { return std::decay_t<decltype(message)>::kType; }, m);
}

// Strict check: besides broken sequences it refuses overlong forms, surrogates and code points
// above 0x10FFFF. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0)
      len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
      len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
      len = 4, cp = c & 0x07;
    else
      return false;
    // Has to come before the loop, which reads up to len - 1 bytes past the lead byte.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // The smallest code point that needs each length, indexed by len. The bytes C0 80 decode to 0
    // with len 2, which is under 0x80, so this overlong zero is refused.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

namespace {

// Texts that name something (players, rooms, keys) may not hold control characters; free text may.
enum class TextRule { Free, Name, Identifier };

// Name lets an empty text through, and any valid UTF-8 without control characters; Identifier
// wants at least one character, made of letters, digits, "_", "." or "-".
bool FollowsRule(std::string_view s, TextRule rule) {
  if (!IsValidUtf8(s)) return false;
  if (rule == TextRule::Free) return true;
  // The unsigned type matters: std::isalnum is undefined for the negative values a plain char can
  // take.
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) return false;
    if (rule == TextRule::Identifier && !(std::isalnum(c) || c == '_' || c == '.' || c == '-')) return false;
  }
  return rule != TextRule::Identifier || !s.empty();
}

// The writing half of the pair that Fields works with. Methods that take a limit or a rule do so
// to match Reader's signatures and do not apply it, so whoever builds a message keeps to the
// limits. Every name and parameter list used in Fields has to exist in both classes.
class Writer {
 public:
  std::vector<uint8_t> out;

  void U8(const uint8_t& v) { out.push_back(v); }
  void Bool(const bool& v) { out.push_back(v ? 1 : 0); }
  // Low byte first: 0x1234 goes out as 34 12.
  void U16(const uint16_t& v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  void I32(const int32_t& v) {
    // Shifting is done on the unsigned copy, which keeps the bit pattern of negative numbers: -2
    // goes out as FE FF FF FF.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void F32(const float& v) {
    uint32_t u;
    // Copies the bits instead of converting the value: 1.0f is 0x3F800000 and goes out as 00 00 80
    // 3F.
    std::memcpy(&u, &v, 4);
    I32(static_cast<int32_t>(u));
  }
  void Text(const std::string& s, size_t, TextRule) {
    // The length counts bytes, not characters, and has 16 bits on the wire.
    U16(static_cast<uint16_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  void Sealed(const std::string& s) { Text(s, kMaxSealedFieldBytes, TextRule::Free); }
  template <size_t N>
  void Fixed(const std::array<uint8_t, N>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  void V3(const Vec3& v) { F32(v.x), F32(v.y), F32(v.z); }
  void Q4(const Quat& q) { F32(q.x), F32(q.y), F32(q.z), F32(q.w); }
  template <class T, class Fn>
  void List(const std::vector<T>& items, size_t, Fn&& each) {
    U16(static_cast<uint16_t>(items.size()));
    // The callback is usually a Fields call, which takes a mutable reference because Reader fills
    // it; the cast is sound as long as the callback only reads.
    for (const T& item : items) each(const_cast<T&>(item));
  }
  void Val(const Value& v) {
    // The tag goes first, since Reader::Val picks its case by it. A new kind of value needs a
    // branch here and a matching case there.
    U8(static_cast<uint8_t>(TypeOf(v)));
    std::visit(
        [this](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, int32_t>)
            I32(x);
          else if constexpr (std::is_same_v<T, float>)
            F32(x);
          else if constexpr (std::is_same_v<T, bool>)
            Bool(x);
          else if constexpr (std::is_same_v<T, std::string>)
            Text(x, kMaxTextBytes, TextRule::Free);
          else if constexpr (std::is_same_v<T, Vec3>)
            V3(x);
          else {
            // What is left at this point are the array kinds, all laid out alike: a 16-bit count,
            // then the items without tags of their own.
            U16(static_cast<uint16_t>(x.size()));
            for (const auto& item : x) {
              using I = std::decay_t<decltype(item)>;
              if constexpr (std::is_same_v<I, int32_t>)
                I32(item);
              else if constexpr (std::is_same_v<I, float>)
                F32(item);
              else if constexpr (std::is_same_v<I, std::string>)
                Text(item, kMaxTextBytes, TextRule::Free);
              else if constexpr (std::is_same_v<I, Vec3>)
                V3(item);
              else
                Bool(item);  // vector<bool>'s proxy
            }
          }
        },
        v);
  }
  void Args(const std::vector<Value>& args) {
    // Arguments and properties are counted in one byte, unlike lists and arrays, which use two.
    U8(static_cast<uint8_t>(args.size()));
    for (const Value& v : args) Val(v);
  }
  void Props(const Properties& p) {
    U8(static_cast<uint8_t>(p.size()));
    for (const auto& [k, v] : p) {
      Text(k, kMaxPropertyKeyBytes, TextRule::Name);
      Val(v);
    }
  }
  void Type(const MessageType& t) { U8(static_cast<uint8_t>(t)); }
  void Code(const ErrorCode& c) { U16(static_cast<uint16_t>(c)); }
};

// The reading half of the pair. An error sticks: once one is recorded Need refuses, so later reads
// leave their targets alone and Fields can run to its end without checking after every field. The
// caller looks at ok() afterwards, and values read before the error are not to be used.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  bool ok() const { return error.empty(); }
  bool AtEnd() const { return pos_ == in_.size(); }
  std::string error;

  void Fail(std::string why) {
    // Keeps the first error, as those after it would be mere consequences. The position counts
    // from the start of the span given to the reader.
    if (error.empty()) error = std::move(why) + " at byte " + std::to_string(pos_);
  }
  bool Need(size_t n) {
    if (!ok()) return false;
    // Since pos_ never passes the end, this subtraction cannot wrap, whereas pos_ + n could for a
    // huge n.
    if (in_.size() - pos_ < n) {
      Fail("message ends early");
      return false;
    }
    return true;
  }

  void U8(uint8_t& v) {
    if (Need(1)) v = in_[pos_++];
  }
  void Bool(bool& v) {
    uint8_t b = 0;
    U8(b);
    // Any other byte is refused, so a bool has exactly one encoding for each value.
    if (b > 1) Fail("bool is not 0 or 1");
    v = b == 1;
  }
  void U16(uint16_t& v) {
    if (!Need(2)) return;
    v = static_cast<uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
    pos_ += 2;
  }
  void I32(int32_t& v) {
    if (!Need(4)) return;
    uint32_t u = 0;
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
    // shift into a sign bit.
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in_[pos_ + i]) << (8 * i);
    pos_ += 4;
    v = static_cast<int32_t>(u);
  }
  void F32(float& v) {
    int32_t bits = 0;
    I32(bits);
    uint32_t u = static_cast<uint32_t>(bits);
    std::memcpy(&v, &u, 4);
    // NaN and the infinities stop here, so positions, rotations and float values in a decoded
    // message are finite.
    if (ok() && !std::isfinite(v)) Fail("float is not finite");
  }
  void Text(std::string& s, size_t maxBytes, TextRule rule) {
    uint16_t len = 0;
    U16(len);
    if (!ok()) return;
    // The limit is tested before the bytes are asked for and copied, so a length of 65535 alone
    // cannot cause a large allocation.
    if (len > maxBytes) return Fail("text longer than " + std::to_string(maxBytes) + " bytes");
    if (!Need(len)) return;
    s.assign(reinterpret_cast<const char*>(in_.data() + pos_), len);
    pos_ += len;
    if (!FollowsRule(s, rule))
      Fail(rule == TextRule::Free ? "text is not UTF-8" : "name has invalid characters");
  }
  // Raw bytes: none (no password) or a whole sealed box.
  void Sealed(std::string& s) {
    // The contents are not checked as UTF-8, because a sealed box is arbitrary bytes; only the
    // length is judged.
    uint16_t len = 0;
    U16(len);
    if (!ok()) return;
    if (len != 0 && (len < kMinSealedPasswordBytes || len > kMaxSealedFieldBytes))
      return Fail("sealed password of " + std::to_string(len) + " bytes");
    if (!Need(len)) return;
    s.assign(reinterpret_cast<const char*>(in_.data() + pos_), len);
    pos_ += len;
  }
  template <size_t N>
  void Fixed(std::array<uint8_t, N>& bytes) {
    if (!Need(N)) return;
    std::memcpy(bytes.data(), in_.data() + pos_, N);
    pos_ += N;
  }
  void V3(Vec3& v) { F32(v.x), F32(v.y), F32(v.z); }
  void Q4(Quat& q) { F32(q.x), F32(q.y), F32(q.z), F32(q.w); }
  template <class T, class Fn>
  void List(std::vector<T>& items, size_t maxItems, Fn&& each) {
    uint16_t n = 0;
    U16(n);
    if (!ok()) return;
    if (n > maxItems) return Fail("list of more than " + std::to_string(maxItems) + " items");
    items.clear();
    // Items are added one at a time and the loop ends at the first error, so a large count in a
    // short message costs little.
    for (uint16_t i = 0; i < n && ok(); ++i) each(items.emplace_back());
  }
  template <class T, class Fn>
  void Array(Value& v, Fn&& readItem) {
    uint16_t n = 0;
    U16(n);
    if (!ok()) return;
    if (n > kMaxArrayItems) return Fail("array of more than " + std::to_string(kMaxArrayItems) + " items");
    std::vector<T> items;
    // Reserving by a number from the wire is acceptable only after the limit test above.
    items.reserve(n);
    for (uint16_t i = 0; i < n && ok(); ++i) {
      // Each item is read into a local first, because a vector<bool> has no real bool elements to
      // pass by reference.
      T item{};
      readItem(item);
      items.push_back(std::move(item));
    }
    v = std::move(items);
  }
  void Val(Value& v) {
    uint8_t tag = 0;
    U8(tag);
    if (!ok()) return;
    // The tag may be any byte; values outside the enumerators end in the default case.
    switch (static_cast<ValueType>(tag)) {
      case ValueType::Int: {
        int32_t x = 0;
        I32(x);
        v = x;
        break;
      }
      case ValueType::Float: {
        float x = 0;
        F32(x);
        v = x;
        break;
      }
      case ValueType::Bool: {
        bool x = false;
        Bool(x);
        v = x;
        break;
      }
      case ValueType::Text: {
        std::string x;
        Text(x, kMaxTextBytes, TextRule::Free);
        v = std::move(x);
        break;
      }
      case ValueType::Vector: {
        Vec3 x;
        V3(x);
        v = x;
        break;
      }
      case ValueType::IntArray:
        Array<int32_t>(v, [this](int32_t& x) { I32(x); });
        break;
      case ValueType::FloatArray:
        Array<float>(v, [this](float& x) { F32(x); });
        break;
      case ValueType::BoolArray:
        Array<bool>(v, [this](bool& x) { Bool(x); });
        break;
      case ValueType::TextArray:
        Array<std::string>(v, [this](std::string& x) { Text(x, kMaxTextBytes, TextRule::Free); });
        break;
      case ValueType::VectorArray:
        Array<Vec3>(v, [this](Vec3& x) { V3(x); });
        break;
      default:
        Fail("unknown value type " + std::to_string(tag));
    }
  }
  void Args(std::vector<Value>& args) {
    uint8_t n = 0;
    U8(n);
    if (!ok()) return;
    if (n > kMaxCallArgs) return Fail("more than " + std::to_string(kMaxCallArgs) + " arguments");
    // The count is within kMaxCallArgs by now. The arguments are made first and filled in order,
    // so those after an error keep their default value.
    args.resize(n);
    for (auto& a : args) {
      if (!ok()) return;
      Val(a);
    }
  }
  void Props(Properties& p) {
    uint8_t n = 0;
    U8(n);
    if (!ok()) return;
    if (n > kMaxProperties) return Fail("more than " + std::to_string(kMaxProperties) + " properties");
    for (uint8_t i = 0; i < n && ok(); ++i) {
      std::string key;
      Text(key, kMaxPropertyKeyBytes, TextRule::Name);
      // The Name rule accepts an empty text, so the key needs this test of its own.
      if (ok() && key.empty()) return Fail("empty property key");
      Value v;
      Val(v);
      // emplace leaves an existing entry alone and reports false, which makes a repeated key an
      // error instead of a silent choice between two values.
      if (ok() && !p.emplace(std::move(key), std::move(v)).second) Fail("property key twice");
    }
  }
  void Type(MessageType& t) {
    uint8_t b = 0;
    U8(b);
    t = static_cast<MessageType>(b);  // checked by the service where it matters
  }
  void Code(ErrorCode& c) {
    uint16_t u = 0;
    U16(u);
    // Any 16-bit number is accepted; one that matches no enumerator gets the general answer from
    // ErrorMessage.
    c = static_cast<ErrorCode>(u);
  }

 private:
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
};

// One field list per message serves both directions, so encoder and decoder cannot drift apart.
template <class V>
void Fields(V& v, Hello& m) {
  // The order of these calls is the order on the wire. Moving, adding or removing one changes the
  // format for both directions at once, so peers built before and after such a change no longer
  // understand each other.
  v.Text(m.gameVersion, kMaxGameVersionBytes, TextRule::Name);
  v.U8(m.region);
  v.Text(m.playerName, kMaxPlayerNameBytes, TextRule::Name);
  v.Text(m.sessionTicket, kMaxSessionTicketBytes, TextRule::Name);
}
// Without fields the whole message is its two header bytes, and Decode refuses anything that
// follows them.
template <class V>
void Fields(V&, JoinLobby&) {}
template <class V>
void Fields(V&, LeaveLobby&) {}
template <class V>
void Fields(V& v, SetPlayerName& m) {
  v.Text(m.name, kMaxPlayerNameBytes, TextRule::Name);
}
template <class V>
void Fields(V& v, CreateRoom& m) {
  v.Text(m.name, kMaxRoomNameBytes, TextRule::Name);
  v.U8(m.maxPlayers);
  v.Bool(m.isVisible);
  v.Bool(m.isOpen);
  v.Sealed(m.sealedPassword);
  v.Props(m.properties);
}
template <class V>
void Fields(V& v, JoinRoom& m) {
  v.Text(m.name, kMaxRoomNameBytes, TextRule::Name);
  v.Sealed(m.sealedPassword);
}
template <class V>
void Fields(V&, LeaveRoom&) {}
template <class V>
void Fields(V& v, SetRoomProperties& m) {
  v.Props(m.properties);
}
template <class V>
void Fields(V& v, RemoteCall& m) {
  v.I32(m.viewId);
  // The Identifier rule also rules out an empty call name, which Name would let through.
  v.Text(m.name, kMaxCallNameBytes, TextRule::Identifier);
  v.Args(m.args);
}
template <class V>
void Fields(V& v, Instantiate& m) {
  v.I32(m.viewId);
  v.Text(m.templateName, kMaxTemplateNameBytes, TextRule::Name);
  v.V3(m.position);
  v.Q4(m.rotation);
}
template <class V>
void Fields(V& v, DestroyObject& m) {
  v.I32(m.viewId);
}
template <class V>
void Fields(V& v, SetRoomPassword& m) {
  v.Sealed(m.sealedPassword);
}
template <class V>
void Fields(V& v, Welcome& m) {
  v.U8(m.region);
  v.Text(m.gameVersion, kMaxGameVersionBytes, TextRule::Name);
  v.Fixed(m.roomKey);
  v.Fixed(m.challenge);
}
template <class V>
void Fields(V& v, Refused& m) {
  v.Type(m.request);
  v.Code(m.code);
  v.Text(m.message, kMaxTextBytes, TextRule::Free);
}
template <class V>
void Fields(V&, LobbyJoined&) {}
template <class V>
void Fields(V&, LobbyLeft&) {}
template <class V>
void Fields(V& v, RoomInfo& m) {
  v.Text(m.name, kMaxRoomNameBytes, TextRule::Name);
  v.U8(m.playerCount);
  v.U8(m.maxPlayers);
  v.Bool(m.isOpen);
  v.Bool(m.hasPassword);
  v.Bool(m.removed);
}
template <class V>
void Fields(V& v, RoomList& m) {
  v.Bool(m.complete);
  v.Bool(m.more);
  // Each room goes through RoomInfo's own Fields, so the layout of an entry is defined in one
  // place. The lambda captures v because List passes just the item.
  v.List(m.rooms, kMaxListItems, [&v](RoomInfo& r) { Fields(v, r); });
}
template <class V>
void Fields(V& v, PlayerInfo& m) {
  v.I32(m.actor);
  v.Text(m.name, kMaxPlayerNameBytes, TextRule::Name);
}
template <class V>
void Fields(V& v, InstantiateEvent& m) {
  v.I32(m.actor);
  v.I32(m.viewId);
  v.Text(m.templateName, kMaxTemplateNameBytes, TextRule::Name);
  v.V3(m.position);
  v.Q4(m.rotation);
}
template <class V>
void Fields(V& v, JoinedRoom& m) {
  v.Text(m.roomName, kMaxRoomNameBytes, TextRule::Name);
  v.Text(m.host, kMaxRoomNameBytes, TextRule::Name);
  v.U16(m.port);
  v.U8(m.maxPlayers);
  v.Bool(m.created);
  v.I32(m.actor);
  v.I32(m.masterActor);
  // The cap here is the number of players a room can have, not the general list limit.
  v.List(m.players, kMaxRoomPlayers, [&v](PlayerInfo& p) { Fields(v, p); });
  v.Props(m.properties);
}
template <class V>
void Fields(V&, LeftRoom&) {}
template <class V>
void Fields(V& v, PlayerJoined& m) {
  // The player's fields go straight into the message with no length or marker around them: actor
  // first, then name.
  Fields(v, m.player);
}
template <class V>
void Fields(V& v, PlayerLeft& m) {
  v.I32(m.actor);
}
template <class V>
void Fields(V& v, PlayerRenamed& m) {
  Fields(v, m.player);
}
template <class V>
void Fields(V& v, MasterChanged& m) {
  v.I32(m.actor);
}
template <class V>
void Fields(V& v, RoomPropertiesChanged& m) {
  v.I32(m.actor);
  v.Props(m.properties);
}
template <class V>
void Fields(V& v, RemoteCallEvent& m) {
  v.I32(m.sender);
  v.I32(m.viewId);
  v.Text(m.name, kMaxCallNameBytes, TextRule::Identifier);
  v.Args(m.args);
}
template <class V>
void Fields(V& v, DestroyEvent& m) {
  v.I32(m.viewId);
}
template <class V>
void Fields(V& v, RoomServedElsewhere& m) {
  v.Type(m.request);
  v.Text(m.roomName, kMaxRoomNameBytes, TextRule::Name);
  v.Text(m.host, kMaxRoomNameBytes, TextRule::Name);
  v.U16(m.port);
}
template <class V>
void Fields(V& v, GameResult& m) {
  v.Text(m.result, kMaxGameResultBytes, TextRule::Name);
}

template <size_t I = 0>
bool DecodeBody(MessageType type, Reader& r, Message& out) {
  if constexpr (I < std::variant_size_v<Message>) {
    using T = std::variant_alternative_t<I, Message>;
    // A default-made alternative I, built just to ask TypeOf for its type.
    Message probe{std::in_place_index<I>};
    if (TypeOf(probe) == type) {
      T m{};
      Fields(r, m);
      out = std::move(m);
      return true;
    }
    return DecodeBody<I + 1>(type, r, out);
  }
  return false;
}

}  // namespace

std::vector<uint8_t> Encode(const Message& message) {
  Writer w;
  // A starting size to save the first few reallocations; longer messages still grow the vector.
  w.out.reserve(64);
  w.U8(kProtocolVersion);
  w.Type(TypeOf(message));
  // Fields takes mutable references for Reader's sake. Writer's methods take theirs as const, so
  // the message is not changed by the cast.
  std::visit([&w](const auto& m) { Fields(w, const_cast<std::decay_t<decltype(m)>&>(m)); }, message);
  // The move is needed because out is a member of w, which a plain return would copy.
  return std::move(w.out);
}

// Checks the size, the version and the type before the body. The message may be used only when ok
// is true: after a failure in the body it can hold fields that were read before the error.
DecodeResult Decode(std::span<const uint8_t> bytes) {
  DecodeResult result;
  if (bytes.size() > kMaxMessageBytes) {
    result.error = "message of " + std::to_string(bytes.size()) + " bytes is over the limit";
    return result;
  }
  if (bytes.size() < 2) {
    result.error = "message shorter than its header";
    return result;
  }
  if (bytes[0] != kProtocolVersion) {
    result.error = "protocol version " + std::to_string(bytes[0]) + " is not spoken here";
    return result;
  }
  // The reader starts after the header, so "at byte 0" in an error means the third byte of the
  // message.
  Reader r(bytes.subspan(2));
  auto type = static_cast<MessageType>(bytes[1]);
  if (!DecodeBody(type, r, result.message)) {
    result.error = "unknown message type " + std::to_string(bytes[1]);
    return result;
  }
  // Leftover bytes count as an error too, so a message has to be used up exactly. The reader's own
  // error, if it has one, takes precedence.
  if (r.ok() && !r.AtEnd()) r.Fail("bytes left after the message");
  if (!r.ok()) {
    result.error = r.error;
    return result;
  }
  result.ok = true;
  return result;
}

// The returned texts are string literals, so callers need not free or copy them.
const char* ErrorMessage(ErrorCode code) {
  switch (code) {
    case ErrorCode::None:
      return "";
    case ErrorCode::ProtocolVersion:
      return "This server speaks another protocol version.";
    case ErrorCode::BadRequest:
      return "The request was malformed.";
    case ErrorCode::HelloRequired:
      return "Say hello first.";
    case ErrorCode::UnknownRegion:
      return "This server does not serve that region.";
    case ErrorCode::InvalidGameVersion:
      return "The game version must be 1 to 32 bytes.";
    case ErrorCode::InvalidName:
      return "The room name must be 1 to 64 bytes.";
    case ErrorCode::AlreadyInRoom:
      return "Leave the current room first.";
    case ErrorCode::NotInRoom:
      return "Not in a room.";
    case ErrorCode::RoomExists:
      return "A room with this name already exists.";
    case ErrorCode::RoomFull:
      return "The room is full.";
    case ErrorCode::RoomNotFound:
      return "No room has this name.";
    case ErrorCode::WrongPassword:
      return "The password is wrong.";
    case ErrorCode::RoomClosed:
      return "The room is closed to new players.";
    case ErrorCode::TooManyRooms:
      return "The server has no room for another room.";
    case ErrorCode::InvalidOptions:
      return "The room options are out of range.";
    case ErrorCode::NotAllowed:
      return "Only the master client may do that.";
    case ErrorCode::TooManyObjects:
      return "The room has too many networked objects.";
    case ErrorCode::LobbyUnavailable:
      return "Rooms cannot be created right now: the shared lobby is unavailable. Try again shortly.";
    case ErrorCode::ServerFull:
      return "The server is full.";
    case ErrorCode::Kicked:
      return "Disconnected for misbehaving.";
    case ErrorCode::MessageTooLarge:
      return "The message is over 8,192 bytes.";
    case ErrorCode::ServerGoingAway:
      return "The server is going away.";
    case ErrorCode::InvalidTicket:
      return "Sign in first: the session ticket is missing, altered, expired or another player's.";
  }
  // Reached by a value without a case above, such as an unknown number read from the wire. With no
  // default in the switch, compilers can warn when a new enumerator lacks a text.
  return "Refused.";
}

}  // namespace rooms
