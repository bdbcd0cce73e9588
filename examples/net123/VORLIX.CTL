; Vorlix control file of ExampleNet, Net 123 in Region 25 of Zone 2.
; Everything after a semicolon is a comment.

MAKE      NETWORK 123 NET123.TXT   ; our own segment, read from the master directory
NAME      ExampleNet
NETADDRESS 2:123/0
PUBLISH   FRIDAY                   ; the weekly issue carries Friday's day number

MASTER    master                   ; master data, inserted texts, accepted updates
UPLOADS   uploads                  ; where hub coordinators drop their updates
MAILFILES mail                     ; updates that arrived as mail attachments
UPDATE    update                   ; updates checked between processing days
BADFILES  bad                      ; rejected updates are kept here
OUTPATH   out                      ; the published issues
MESSAGES  msgs                     ; stored messages for the mail program
REPORT    report                   ; the week's report page and its history

OUTFILE   NET123                   ; generic: issues are NET123.<day number>
OUTDIFF   NETDIFF                  ; difference files NETDIFF.<day number>
PRIVATE   HOST                     ; private nodes get the host's phone number
COMMENTS  COMMENTS.LOG
BATCHFILE AFTER.BAT
CALLEDBATCHFILE UPDNET.BAT
CLEANUP

NOTIFY    RECEIPT                  ; receipts and error reports to the hubs
NOTIFY    SELF                     ; errors in our own data to ourselves
SUBMIT    2:25/0 HOLD              ; the new issue goes to the region coordinator

FILES
; type  number  file    notify (default: 2:123/<number>)
HUB     500     HUB500
HUB     600     HUB600
NODE    77      NODE77
