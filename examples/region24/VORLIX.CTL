; Vorlix control file of Region 24 of ExampleNet, Zone 2, as such a region is
; run today: most systems are reached over the Internet only and publish no
; phone number, and the mailers read their addresses from the flags.

MAKE      REGION 24 REGION24.TXT   ; our own entry, read from the master directory
NAME      ExampleNet
NETADDRESS 2:24/0

MASTER    master
UPLOADS   uploads                  ; the net coordinators' segments
BADFILES  bad
OUTPATH   out
OUTFILE   REGION24.LST             ; one fixed name: no difference file, no archive

MINPHONE  2
BAUDRATE  300,1200,2400,4800,9600,14400,16800,19200,28800,33600
UNPUBLISHED ANY                    ; -Unpublished- on every kind of entry
FLAGS     CHECK                    ; refuse entries whose flags break mailers

FILES
; type    number  file
NETWORK   2401    NET2401
NETWORK   2402    NET2402
