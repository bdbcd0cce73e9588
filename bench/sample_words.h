// Words the benchmark generators draw on for realistic nodelist entries.
#pragma once

namespace vx::bench {

inline constexpr const char* kPlaces[] = {"Amsterdam_NL", "Berlin_DE", "Chicago_IL", "Dallas_TX", "Espoo_FI",
                                          "Fresno_CA", "Graz_AT", "Helsinki_FI", "Izmir_TR", "Jena_DE"};
inline constexpr const char* kNames[] = {"Jan_Smit", "Ann_Berg", "Bob_Hill", "Eva_Lind", "Tom_Rask",
                                         "Ida_Moe", "Leo_Varga", "Mia_Kohl", "Olaf_Dahl", "Pia_Rossi"};
inline constexpr const char* kFlags[] = {"CM,XA,V34,IBN", "XA,V32B,V42B", "CM,MO,IBN,ITN", "XW,V34,U,PING",
                                         "CM,XX,IBN:24555,INA:fido.example.net", "MO,XA"};

// Flags of today's lists: every entry carries Internet flags (for the run
// with FLAGS CHECK).
inline constexpr const char* kInternetFlags[] = {
    "CM,IBN,INA:fido.example.net,IEM:sysop@example.net",
    "IBN:24555,INA:bbs.example.org,IVM:192.0.2.17:3141,U,ENC",
    "CM,XA,V34,IBN,ITN,ITN:60177,INA:node.example.com.",
    "IBN,IFC,INA:[2001:db8::17]:24554,IMI:op@mail.example.com",
    "CM,MO,IBN:24556,INA:198.51.100.200,ITX:ftn@example.org",
    "IBN,INA:lakeside-bbs.example.net,PING,#09",
};

}  // namespace vx::bench
