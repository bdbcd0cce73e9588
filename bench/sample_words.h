// Words the benchmark generators draw on for realistic nodelist entries.
#pragma once

namespace vx::bench {

inline constexpr const char* kPlaces[] = {"Amsterdam_NL", "Berlin_DE", "Chicago_IL", "Dallas_TX", "Espoo_FI",
                                          "Fresno_CA", "Graz_AT", "Helsinki_FI", "Izmir_TR", "Jena_DE"};
inline constexpr const char* kNames[] = {"Jan_Smit", "Ann_Berg", "Bob_Hill", "Eva_Lind", "Tom_Rask",
                                         "Ida_Moe", "Leo_Varga", "Mia_Kohl", "Olaf_Dahl", "Pia_Rossi"};
inline constexpr const char* kFlags[] = {"CM,XA,V34,IBN", "XA,V32B,V42B", "CM,MO,IBN,ITN", "XW,V34,U,PING",
                                         "CM,XX,IBN:24555,INA:fido.example.net", "MO,XA"};

}  // namespace vx::bench
