/*
 * Checks how parameter text is split into named items with encoded values, and how such items post
 * themselves to a bus. Parse turns an ItemList into plain name and data pairs, which the tests
 * compare with payloads built by the small encoding helpers. The text is read inside a frame of
 * one ':' on each side, so the first name starts with ':' and a text ending in a line break yields
 * a last item named ':'. The final test sends items through a VXQManager and checks the paths a
 * stream receives.
 */
#include "bus/item_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bus_fixture.h"

namespace {

// Payload encodings as the bus's put operations write them.
std::vector<std::uint8_t> Int(std::uint32_t v) {
  // The low byte comes first: 31 becomes 1F 00 00 00.
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}
std::vector<std::uint8_t> Float(float f) {
  std::uint32_t bits;
  // Copying the bytes gives the bit pattern of the float, where a plain conversion would turn 2.5
  // into 2.
  std::memcpy(&bits, &f, sizeof bits);
  return Int(bits);
}
std::vector<std::uint8_t> Str(const std::string& s) { return StringPayload(s); }
// The values of one item lie back to back without type marks or separators, so joining the
// payloads gives the expected data.
std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Item {
  std::string name;
  std::vector<std::uint8_t> data;
  bool operator==(const Item&) const = default;
};

// GoogleTest finds this by argument lookup and prints the name and size in failures instead of raw
// bytes.
void PrintTo(const Item& item, std::ostream* os) { *os << "'" << item.name << "' +" << item.data.size(); }

std::vector<Item> Parse(const char* text) {
  const ItemList list(text);
  std::vector<Item> out;
  // Name and data are copied out because the list is destroyed when Parse returns.
  for (int i = 0; i < list.count(); ++i) out.push_back({list[i].name, list[i].data});
  return out;
}

struct TextCase {
  const char* label;
  const char* text;
  std::vector<Item> items;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

class ParameterText : public testing::TestWithParam<TextCase> {};

}  // namespace

TEST_P(ParameterText, GivesTheseItems) { EXPECT_EQ(Parse(GetParam().text), GetParam().items); }

// Without a final line break the closing ':' joins the last value: on becomes "on:", and after 7
// it is a string of its own. A number is a float only if it has a dot, so 1e3 is the int 1000 and
// -7e-1 truncates to 0, while 1e10 does not fit and gives 0x80000000. In the last two cases the
// text ends at the bad character, closing frame included, so no ':' item follows.
INSTANTIATE_TEST_SUITE_P(
    Examples, ParameterText,
    testing::Values(
        TextCase{"empty text meets the frame", "", {{"::", {}}}},
        TextCase{"int, float and string", "A = 1, 2.5, on\n",
                 {{":A", Cat({Int(1), Float(2.5f), Str("on")})}, {":", {}}}},
        TextCase{"frame joins a last string", "A = 1, 2.5, on", {{":A", Cat({Int(1), Float(2.5f), Str("on:")})}}},
        TextCase{"frame after a number", "A = 7", {{":A", Cat({Int(7), Str(":")})}}},
        TextCase{"hex", "X = 0x1F\n", {{":X", Int(31)}, {":", {}}}},
        TextCase{"hex without digits", "X = 0x\n", {{":X", Int(0)}, {":", {}}}},
        TextCase{"hex keeps all 32 bits", "X = 0xFFFFFFFF\n", {{":X", Int(0xFFFFFFFFu)}, {":", {}}}},
        TextCase{"float without leading digit", "X = -.5\n", {{":X", Float(-0.5f)}, {":", {}}}},
        TextCase{"exponent without dot is an int", "X = 1e3\n", {{":X", Int(1000)}, {":", {}}}},
        TextCase{"negative int truncates", "X = -7e-1\n", {{":X", Int(0)}, {":", {}}}},
        TextCase{"int out of range", "X = 1e10\n", {{":X", Int(0x80000000u)}, {":", {}}}},
        TextCase{"digits and dots after a number are skipped", "X = 1.2.3\n", {{":X", Float(1.2f)}, {":", {}}}},
        TextCase{"two lines", "A = 1\nB = 2\n", {{":A", Int(1)}, {"B", Int(2)}, {":", {}}}},
        TextCase{"item without values is a context", "DATA; NODE.x.HIDE = 1\n",
                 {{":DATA", {}}, {"NODE.x.HIDE", Int(1)}, {":", {}}}},
        TextCase{"line comment", "A = 1 // note\nB = 2\n", {{":A", Int(1)}, {"B", Int(2)}, {":", {}}}},
        TextCase{"slashes after a colon stay", "URL = file://x\n", {{":URL", Str("file://x")}, {":", {}}}},
        TextCase{"block comment keeps the blank after it", "/* c */ A = 1\n", {{": A", Int(1)}, {":", {}}}},
        TextCase{"block comment across lines", "A = /* 1\n 2 */ 3\n", {{":A", Int(3)}, {":", {}}}},
        TextCase{"slashes and star open a block comment", "A = 4 //* x */ , 5\n",
                 {{":A", Cat({Int(4), Int(5)})}, {":", {}}}},
        TextCase{"quotes only mark strings", "V = \"x, y\"\n", {{":V", Cat({Str("x"), Str("y")})}, {":", {}}}},
        TextCase{"quoted name", "A = 1\n\"N\" = 2\n", {{":A", Int(1)}, {"N", Int(2)}, {":", {}}}},
        TextCase{"tabs and CR are blanks", "A\t=\t1\r\n", {{":A", Int(1)}, {":", {}}}},
        TextCase{"character above 127 ends the text", "A = M\xfcller; B = 1\n", {{":A", Str("M")}}},
        TextCase{"control character ends the text", "A = 1 \x01 B\n", {{":A", Int(1)}}}));

TEST(ParameterText, NullTextGivesAnEmptyList) { EXPECT_EQ(ItemList(nullptr).count(), 0); }

// A bus string carries a u8 length: a longer text is cut at 255 characters instead of
// wrapping its length and shifting the values after it.
TEST(ParameterText, LongStringIsCutAt255) {
  // The 9 after the long string shows that the 45 dropped characters are skipped and the next
  // value still starts in the right place.
  const std::string text = "S = " + std::string(300, 'q') + ", 9\n";
  const auto items = Parse(text.c_str());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].data, Cat({Str(std::string(255, 'q')), Int(9)}));
}

TEST(ParameterText, NamesAndStringsAreTakenUpTo1022Characters) {
  // The frame's ':' counts towards the 1022, leaving room for 1021 of the 1030 letters. The other
  // 9 become a string value in front of the 1.
  const std::string text = std::string(1030, 'n') + " = 1\n";
  const auto items = Parse(text.c_str());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, ":" + std::string(1021, 'n'));
  EXPECT_EQ(items[0].data, Cat({Str(std::string(9, 'n')), Int(1)})) << "the rest of the name becomes a value";
}

class ItemPosting : public BusFixture {};

TEST_F(ItemPosting, PostedItemsAddressMessagesInOrder) {
  VXQManager bus;
  auto* stream = new RecordingStream;
  ASSERT_EQ(bus.addStream("REC", stream), 0);
  // DATA has no values, so it only enters a context, and the items after it, also those on the
  // next line, arrive below DATA.
  const ItemList list("DATA; NODE.x.HIDE = 1\nCFG = on\n");
  for (int i = 0; i < list.count(); ++i) list[i].post(bus);
  bus.handleMessage();
  EXPECT_EQ(stream->paths(), (std::vector<std::string>{"DATA", "DATA.NODE.x.HIDE", "DATA.CFG"}));
  EXPECT_EQ(stream->received[1].payload, Int(1));
  EXPECT_EQ(bus.slotAt(0)->context.depth, 0) << "the final ':' leaves every context";
}
