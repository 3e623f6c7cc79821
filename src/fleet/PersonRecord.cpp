/*
 * Derives a person's names, age, skills and wage arithmetically from a seed, the world clock and a
 * town's poor count, with no random generator involved. The wage can later be recomputed from the
 * stored skills and activity. Saving emits one fixed field order, which loading follows while also
 * accepting an older, wider layout.
 */
#include "fleet/PersonRecord.h"

#include <cstring>

#include "commands/ByteStream.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr uint32_t kHalfYearTicks = 46720;

// The low byte of the single-precision product's bit pattern.
uint8_t ProductByte(uint32_t operand, float factor) {
    // The byte holds the lowest mantissa bits, so it depends on exact single-precision rounding;
    // evaluating in double would yield different people.
    const float product = static_cast<float>(operand) * factor;
    uint32_t bits;
    std::memcpy(&bits, &product, sizeof bits);
    return static_cast<uint8_t>(bits);
}

// The poor citizens of a town, a source of variety the person draws from.
uint32_t PoorOfTown(uint32_t town) {
    const uint32_t count = g_World.GetTownCount();
    if (count == 0) return 0;
    // With fewer than 16 towns the index folds onto the towns there are.
    CTown* t = g_World.GetTown(town % 16 % count);
    return t ? static_cast<uint32_t>(t->classes[CLASS_POOR]) : 0;
}
} // namespace

void PersonRecord::Init(uint16_t seed, bool forHire) {
    const uint32_t tick = g_World.tick;
    const uint32_t t = tick % 256;
    const uint32_t d = g_World.dayOfYear;
    const uint32_t m = g_World.day;
    const uint32_t s = seed;

    const uint32_t males = g_NameLists.maleCount ? g_NameLists.maleCount : 1;
    const uint32_t families = g_NameLists.familyCount ? g_NameLists.familyCount : 1;
    firstName = static_cast<uint8_t>((d + t + s) % males);
    familyName = static_cast<uint8_t>((m + t + s / 2 + d) % families);

    const uint32_t poor = PoorOfTown(d);
    // Gives 48 to 79 half-years plus 0 to 31 weeks.
    const uint32_t age =
        (((poor + m + t + d) % 32) + 48) * kHalfYearTicks + ((m + d + s) % 32) * TICKS_PER_WEEK;
    // Early in a game the age can exceed the clock; clamping to 0 keeps the unsigned subtraction
    // from wrapping.
    birthTick = age < tick ? tick - age : 0;

    skillA = ProductByte(t + s, 0.13579f);
    // When t exceeds s the difference wraps to a huge unsigned value, which still converts to a
    // defined float.
    skillB = ProductByte(s - t, 2468.12f);
    skillC = ProductByte(d - s, 12345.2f);
    // Caps the skill sum at 600: skills of 250 and 200 leave 150 for the third. Room is never
    // below 90, so the cast is lossless.
    const int32_t room = 600 - skillA - skillB;
    if (skillC > room) skillC = static_cast<uint8_t>(room);
    activity = ProductByte(t + s, 0.12345f);

    merchant = BYTE_NONE;
    leaving = 0;
    if (forHire) {
        wage = 0;
        // Reduced to 0..10, below the pirate threshold; a later ComputeWage gets the same
        // remainder.
        activity = static_cast<uint8_t>(activity % 11);
    } else {
        wage = static_cast<uint16_t>((skillA + skillB + skillC) / 50 + (activity % 11) + 10);
    }
}

uint16_t PersonRecord::SetBaseWage() {
    // Integer division makes steps: skillB 130 gives 3 * 20 + 10 = 70, within a range of 10 to
    // 110.
    wage = static_cast<uint16_t>((skillB / 43) * 20 + 10);
    return wage;
}

uint16_t PersonRecord::ComputeWage() {
    wage = static_cast<uint16_t>((skillA + skillB + skillC) / 50 + (activity % 11) + 10);
    return wage;
}

void PersonRecord::Save(ByteWriter& out) const {
    out.Put(next);
    out.Put(firstName);
    out.Put(familyName);
    out.Put(birthTick);
    out.Put(wage);
    out.Put(activity);
    out.Put(skillA);
    out.Put(skillB);
    out.Put(skillC);
    out.Put(static_cast<uint8_t>(leaving ? 1 : 0));
    out.Put(merchant);
}

bool PersonRecord::Load(ByteReader& in, uint32_t version) {
    in.Get(next);
    in.Get(firstName);
    in.Get(familyName);
    in.Get(birthTick);
    if (version < PERSON_VERSION_SHORT) {
        wage = static_cast<uint16_t>(in.Read<uint32_t>());
        in.Get(activity);
        in.Get(skillA);
        in.Get(skillB);
        in.Get(skillC);
        // The wider wage and these two bytes account for the four extra bytes of the old record.
        in.Skip(2);
    } else {
        in.Get(wage);
        in.Get(activity);
        in.Get(skillA);
        in.Get(skillB);
        in.Get(skillC);
    }
    leaving = in.Read<uint8_t>() ? 1 : 0;
    in.Get(merchant);
    return in.Ok();
}
