// The window properties through which the component library ties its state to native
// windows. Anything that holds only a window handle (an element with its host's handle,
// the drawing layer, a timer routine, the skin painter) finds the library's state through
// these. Every value is one number; an unset property reads 0 and every reader takes 0 as
// absent. The library never removes its own properties: a state that ends writes 0.
#pragma once

namespace sonivex::prop {

// ---- Host windows ---------------------------------------------------------------------
inline constexpr const char* Fc_lbID = "Fc_lbID";          // 1-based index of the HostRecord
inline constexpr const char* Fc_hProc = "Fc_hProc";        // procedure for unhandled messages
inline constexpr const char* CK_yyzt = "CK_yyzt";          // 110 active, 111 inactive, 112 disabled
inline constexpr const char* CK_Fcck = "CK_Fcck";          // 1: a frame host
inline constexpr const char* FC_Jytm = "FC_Jytm";          // 1 while painting through memory layers
inline constexpr const char* Fc_Ckscxswc = "Fc_Ckscxswc";  // 1 once first shown
inline constexpr const char* Fcsx_gycj = "Fcsx_gycj";      // DC of the composed layer
inline constexpr const char* Fcsx_bjcj = "Fcsx_bjcj";      // DC of the background layer
inline constexpr const char* Fc_Bjjbz = "Fc_Bjjbz";        // 1 while a fade runs
inline constexpr const char* Fc_Jbcj = "Fc_Jbcj";          // DC of the fade layer
inline constexpr const char* Fc_Jbtmd = "Fc_Jbtmd";        // the fade's alpha, 25 .. 250
inline constexpr const char* Ck_Txyzr = "Ck_Txyzr";        // 1 once the fade layer is prepared
inline constexpr const char* CK_bkdkd = "CK_bkdkd";        // border size of the clip regions
inline constexpr const char* Ck_tmyjd = "Ck_tmyjd";        // rounding of the clip regions
inline constexpr const char* Ck_YGbzz = "Ck_YGbzz";        // the class cursor saved at binding
inline constexpr const char* Fc_Gxzy = "Fc_Gxzy";          // 1 while an element presents
inline constexpr const char* Fc_Cjwzj = "Fc_Cjwzj";        // 1 on a window bound as a child host
inline constexpr const char* Fc_Fjb = "Fc_Fjb";            // a child host's parent host window
inline constexpr const char* Fc_Ckmqyc = "Fc_Ckmqyc";      // 1 when the program hid a child host
inline constexpr const char* xzj_bdck = "xzj_bdck";        // a page window bound to a tab
inline constexpr const char* Cd_Fckjb = "Cd_Fckjb";        // a submenu's parent menu window

// ---- Shadow windows -------------------------------------------------------------------
inline constexpr const char* Yyck_yyWxck = "Yyck_yyWxck";  // on the host: its shadow window
inline constexpr const char* Yyck_yyfck = "Yyck_yyfck";    // on the shadow: its host
inline constexpr const char* Yyck_yykd = "Yyck_yykd";      // shadow width
inline constexpr const char* Yyck_yyysd = "Yyck_yyysd";    // corner radius
inline constexpr const char* Yyck_txbkzz = "Yyck_txbkzz";  // the host skin the painter draws

// ---- Read and never set: every reader finds 0 and takes its path for "absent" ----------
inline constexpr const char* Hw_lbID = "Hw_lbID";
inline constexpr const char* Hw_FuID = "Hw_FuID";
inline constexpr const char* CK_Bjcj = "CK_Bjcj";
inline constexpr const char* CK_Ggcj = "CK_Ggcj";
inline constexpr const char* Kjsx_bkk = "Kjsx_bkk";
inline constexpr const char* Yyck_bkID = "Yyck_bkID";

}  // namespace sonivex::prop
