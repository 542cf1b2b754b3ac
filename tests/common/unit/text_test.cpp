#include "text.h"

#include <gtest/gtest.h>

#include <string>

#include "text_for_tests.h"

namespace nestwork {
namespace {

TEST(Text, AppendsAndStaysTerminated) {
  Text text;
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.c_str()[0], L'\0');
  std::wstring expected;
  // Far past the first buffer, one unit at a time and in pieces.
  for (int i = 0; i < 1000; ++i) {
    text += static_cast<wchar_t>(L'a' + i % 26);
    text += L"-\\";
    expected += static_cast<wchar_t>(L'a' + i % 26);
    expected += L"-\\";
  }
  EXPECT_EQ(Std(text), expected);
  EXPECT_EQ(text.c_str()[text.size()], L'\0');
}

TEST(Text, AppendsItsOwnUnits) {
  Text text = L"abc";
  for (int i = 0; i < 5; ++i) text.Append(text.c_str(), text.size());
  std::wstring expected;
  for (int i = 0; i < 32; ++i) expected += L"abc";
  EXPECT_EQ(Std(text), expected);
  Text half = L"xy";
  half.Append(half.c_str() + 1, 1);
  EXPECT_EQ(Std(half), L"xyy");
}

TEST(Text, CopiesMovesAndAssignsEmptyText) {
  Text original = L"C:\\Users\\Zo\u00eb";
  Text copy = original;
  copy += L"\\x";
  EXPECT_EQ(Std(original), L"C:\\Users\\Zo\u00eb");
  EXPECT_EQ(Std(copy), L"C:\\Users\\Zo\u00eb\\x");
  Text moved = static_cast<Text&&>(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(copy.c_str()[0], L'\0');
  EXPECT_EQ(Std(moved), L"C:\\Users\\Zo\u00eb\\x");
  moved = Text();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.c_str()[0], L'\0');
  original = original;
  EXPECT_EQ(Std(original), L"C:\\Users\\Zo\u00eb");
}

TEST(Text, PiecesAroundTheLastSeparator) {
  const Text path = L"C:\\a/b\\c.txt";
  EXPECT_EQ(path.LastSeparator(), 6u);
  EXPECT_EQ(Std(path.Prefix(6)), L"C:\\a/b");
  EXPECT_EQ(Std(path.From(7)), L"c.txt");
  EXPECT_EQ(Std(path.Prefix(100)), L"C:\\a/b\\c.txt");
  EXPECT_TRUE(path.From(100).empty());
  EXPECT_EQ(Text(L"name").LastSeparator(), Text::kNone);
}

TEST(Text, FillsForACallAndCutsToWhatItWrote) {
  Text text = L"old";
  wchar_t* buffer = text.Fill(260);
  EXPECT_EQ(text.size(), 260u);
  for (std::size_t i = 0; i <= 260; ++i) ASSERT_EQ(buffer[i], L'\0') << i;
  buffer[0] = L'C';
  buffer[1] = L':';
  text.Resize(2);
  EXPECT_EQ(Std(text), L"C:");
  text += L"\\x";
  EXPECT_EQ(Std(text), L"C:\\x");
}

TEST(DecimalText, WritesEveryDigit) {
  EXPECT_EQ(Std(DecimalText<char>(0)), "0");
  EXPECT_EQ(Std(DecimalText<wchar_t>(259)), L"259");
  EXPECT_EQ(Std(DecimalText<char>(18446744073709551615ull)), "18446744073709551615");
}

TEST(List, KeepsItemsInOrderAsItGrows) {
  List<Text> list;
  std::vector<std::wstring> expected;
  for (int i = 0; i < 100; ++i) {
    list.Add(DecimalText<wchar_t>(i));
    expected.push_back(std::to_wstring(i));
  }
  EXPECT_EQ(Std(list), expected);
  const List<Text> moved = static_cast<List<Text>&&>(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(moved.size(), 100u);
  EXPECT_EQ(Std(moved[99]), L"99");
}

}  // namespace
}  // namespace nestwork
