#include "OV/QHL2/SERVER/FamilyTable.h"

#include "OV/DeviceIds.h"

namespace OV::QHL2::SERVER {

namespace {

FamilyTable buildFamilyTable() {
    namespace P = DeviceIds::Product;
    FamilyTable table;
    table[kFamilyKeyboards] = {P::kPlenaraDirixS25MK1, P::kPlenaraDirixS49MK1, P::kPlenaraDirixS61MK1,
                               P::kPlenaraDirixS88MK1};
    table[kFamilyGrooveBoxes] = {P::kBrakkaMK1,       P::kBrakkaMK2,      P::kBrakkaMK3,      P::kBrakkaRove,
                                 P::kBrakkaRoveQuill, P::kBrakkaQuillMK1, P::kBrakkaQuillMK2, P::kBrakkaQuillMK3,
                                 P::kBrakkaPlus,      P::kBrakkaStudio,   P::kVQ3305};
    // The first S2 is announced under its alias id, so the family lists the alias.
    table[kFamilyDJControllers] = {
        P::kSpindraDirixD2,    P::kSpindraDirixF1,    P::kSpindraDirixS2MK1Alias, P::kSpindraDirixS2MK2,
        P::kSpindraDirixS2MK3, P::kSpindraDirixS3,    P::kSpindraDirixS4MK1,      P::kSpindraDirixS4MK2,
        P::kSpindraDirixV4AD3, P::kSpindraDirixS5,    P::kSpindraDirixS8,         P::kSpindraDirixX1MK1,
        P::kSpindraDirixX1MK2, P::kSpindraDirixX1MK3, P::kSpindraDirixZ1,         P::kSpindraDirixZ2};
    table[kFamilyOlderControllers] = {P::kAudioDirix1, P::kZeffa1Controller, P::kZeffa2Controller, P::kTolvoDirix2,
                                      P::kTolvoDirix3};
    std::set<uint32_t>& all = table[kFamilyAll];
    for (const uint32_t family :
         {kFamilyKeyboards, kFamilyGrooveBoxes, kFamilyDJControllers, kFamilyOlderControllers}) {
        all.insert(table[family].begin(), table[family].end());
    }
    return table;
}

} // namespace

const FamilyTable& familyIdTable() {
    static const FamilyTable table = buildFamilyTable();
    return table;
}

FamilyTable familyTableWithout(const FamilyTable& table, uint32_t productId) {
    FamilyTable narrowed = table;
    for (auto& family : narrowed) {
        family.second.erase(productId);
    }
    return narrowed;
}

} // namespace OV::QHL2::SERVER
