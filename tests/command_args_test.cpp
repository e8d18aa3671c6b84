/*
 * Reads single arguments by key out of the JSON body of a call and checks what each reader
 * accepts. A reader returns either the value or an error that names the argument and the command.
 * Numbers and texts are matched by type without conversion, while value arguments of any type are
 * handed on as references into the call. Those references are why the call has to outlive what was
 * read from it.
 */
#include <gtest/gtest.h>

#include "platform/core/command_args.hpp"

using namespace qel;
using nlohmann::json;

namespace {

CommandCall call_with(json args) {
  CommandCall c;
  c.command = "open_new_window";
  c.body.json = std::move(args);
  return c;
}

}  // namespace

TEST(CommandArgs, NumbersAreAnyJsonNumberAndNothingElse) {
  struct Case {
    json x;
    // No value stands for a refusal. Integers arrive as doubles, but "30" and true are not
    // converted.
    std::optional<double> value;
  };
  for (const Case& c : std::vector<Case>{{30, 30.0}, {-2, -2.0}, {12.75, 12.75}, {1e300, 1e300}, {"30", std::nullopt},
                                         {nullptr, std::nullopt}, {true, std::nullopt}, {json::array(), std::nullopt}}) {
    auto x = number_arg(call_with({{"x", c.x}}), "x");
    EXPECT_EQ(x.ok(), c.value.has_value()) << c.x;
    if (x) {
      EXPECT_EQ(x.value(), *c.value);
    } else {
      EXPECT_TRUE(x.error().starts_with("invalid args `x` for command `open_new_window`: expected a number"));
    }
  }
  // A missing key has its own message, apart from the one for a value of the wrong type.
  EXPECT_EQ(number_arg(call_with(json::object()), "x").error(),
            "invalid args `x` for command `open_new_window`: command open_new_window missing required key x");
}

TEST(CommandArgs, TextsAreRequiredUnlessOptional) {
  EXPECT_EQ(text_arg(call_with({{"path", "/a"}}), "path").value(), "/a");
  EXPECT_FALSE(text_arg(call_with({{"path", nullptr}}), "path"));
  EXPECT_FALSE(text_arg(call_with(json::object()), "path"));
  // For an optional text, null and a missing key both mean absent. A value of another type is
  // still an error, not treated as absent.
  EXPECT_EQ(optional_text_arg(call_with({{"path", nullptr}}), "path").value(), std::nullopt);
  EXPECT_EQ(optional_text_arg(call_with(json::object()), "path").value(), std::nullopt);
  EXPECT_FALSE(optional_text_arg(call_with({{"path", 1}}), "path"));
}

namespace {

// Zero levels give the bare number 1, which has no depth.
json nested_arrays(std::size_t levels) {
  json value = 1;
  for (std::size_t i = 0; i < levels; ++i) {
    json outer = json::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

}  // namespace

TEST(CommandArgs, AValueArgumentIsHandedOnInPlaceUpToTheDepthLimit) {
  const std::string over =
      "invalid args `target` for command `open_new_window`: the value nests deeper than 64 levels, the most an "
      "argument takes";
  struct Case {
    std::string what;
    std::size_t levels;
    // The object around the arrays counts as a level too: 64 arrays inside it make 65, one over
    // the limit.
    bool in_object;
    bool taken;
  };
  for (const Case& c : std::vector<Case>{{"a number", 0, false, true},
                                         {"an object", 0, true, true},
                                         {"at the limit", 64, false, true},
                                         {"over it", 65, false, false},
                                         {"an object over it", 64, true, false},
                                         {"a hundred thousand levels", 100000, false, false}}) {
    // Moved into place, never copied: a copy takes a stack frame per level.
    json target = nested_arrays(c.levels);
    if (c.in_object) {
      json object = json::object();
      object["a"] = std::move(target);
      target = std::move(object);
    }
    json args = json::object();
    args["target"] = std::move(target);
    const CommandCall call = call_with(std::move(args));
    const json& sent = call.body.json["target"];
    // Both readers must agree while the key is present; they differ only when it is missing, as
    // checked at the end.
    for (auto arg : {value_arg(call, "target"), optional_value_arg(call, "target")}) {
      ASSERT_EQ(arg.ok(), c.taken) << c.what;
      if (arg) {
        // Equal addresses show that the reader points at the value inside the call.
        EXPECT_EQ(&arg.value().get(), &sent) << c.what << ": the argument was copied";
      } else {
        EXPECT_EQ(arg.error(), over) << c.what;
      }
    }
  }
  // Here a missing key reads as null instead of failing.
  EXPECT_TRUE(optional_value_arg(call_with(json::object()), "target").value().get().is_null());
  EXPECT_FALSE(value_arg(call_with(json::object()), "target"));
}
