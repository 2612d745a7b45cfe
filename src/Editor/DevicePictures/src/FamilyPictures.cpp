/*
 * Fills one table of picture makers by handing it to each device family's own register function in
 * a fixed order. No family is registered from anywhere else in this code, so a family whose call
 * is absent here adds nothing to the table.
 */
#include "OV/DevicePictures/FamilyPictures.h"

#include "BrakkaMK1/BrakkaMK1Pictures.h"
#include "BrakkaMK2/BrakkaMK2Pictures.h"
#include "BrakkaMK3/BrakkaMK3Pictures.h"
#include "BrakkaQuill/BrakkaQuillPictures.h"
#include "BrakkaRove/BrakkaRovePictures.h"
#include "BrakkaStudio/BrakkaStudioPictures.h"
#include "PlenaraDirix/PlenaraDirixPictures.h"
#include "SpindraDirixD2/SpindraDirixD2Pictures.h"
#include "SpindraDirixF1/SpindraDirixF1Pictures.h"
#include "SpindraDirixS2/SpindraDirixS2Pictures.h"
#include "SpindraDirixS2MK2/SpindraDirixS2MK2Pictures.h"
#include "SpindraDirixS4/SpindraDirixS4Pictures.h"
#include "SpindraDirixS4MK2/SpindraDirixS4MK2Pictures.h"
#include "SpindraDirixS5/SpindraDirixS5Pictures.h"
#include "SpindraDirixS8/SpindraDirixS8Pictures.h"
#include "SpindraDirixX1/SpindraDirixX1Pictures.h"
#include "SpindraDirixX1MK2/SpindraDirixX1MK2Pictures.h"
#include "SpindraDirixZ1/SpindraDirixZ1Pictures.h"
#include "SpindraDirixZ2/SpindraDirixZ2Pictures.h"

namespace OV {

// Adding a family takes both its include above and a call here, placed where the family stands in
// the table order. That order differs from the alphabetical one of the includes, so the two lists
// cannot be matched line by line. The table is passed on by reference, and each call sees what the
// earlier ones added.
void registerFamilyPictures(DevicePictureMakers& makers) {
    // Each family's folder adds its maker here, in the families' table order.
    registerBrakkaMK1Pictures(makers);
    registerBrakkaMK2Pictures(makers);
    registerBrakkaMK3Pictures(makers);
    registerBrakkaStudioPictures(makers);
    registerBrakkaRovePictures(makers);
    registerBrakkaQuillPictures(makers);
    registerPlenaraDirixPictures(makers);
    registerSpindraDirixS2Pictures(makers);
    registerSpindraDirixS2MK2Pictures(makers);
    registerSpindraDirixS4Pictures(makers);
    registerSpindraDirixS4MK2Pictures(makers);
    registerSpindraDirixS5Pictures(makers);
    registerSpindraDirixS8Pictures(makers);
    registerSpindraDirixD2Pictures(makers);
    registerSpindraDirixF1Pictures(makers);
    registerSpindraDirixX1Pictures(makers);
    registerSpindraDirixX1MK2Pictures(makers);
    registerSpindraDirixZ1Pictures(makers);
    registerSpindraDirixZ2Pictures(makers);
}

} // namespace OV
