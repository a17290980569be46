#!/usr/bin/env bash
# Writes the demo input files facturi.txt and pozitii_facturi.txt next to this
# script, as they come from the Windows side: Windows-1250 text, TAB between
# fields in the staging tables' column order, CR LF after every line.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# One line: the arguments joined by TAB, then CR LF.
line() {
  local IFS=$'\t'
  printf '%s\r\n' "$*"
}

# iconv fails on any character that Windows-1250 lacks (s and t with comma
# below, which look like the cedilla ones),
# so a wrong diacritic in here stops the script.
to_cp1250() {
  local out=$1
  iconv -f UTF-8 -t WINDOWS-1250 >"$out.tmp"
  mv -- "$out.tmp" "$out"
}

own_office="Sediu central Bucureşti"
own_bank="Banca Comercială Română"
own_iban_ron=RO63RNCB0082012345670001
own_iban_eur=RO36RNCB0082012345670002

# nr_doc data_doc partener partener_punct_lucru eu_punct_lucru banca cont_banca
# banca_eu cont_banca_eu moneda curs data_scadenta stare_factura tip_taxa
# data_listare data_anulare cod_fiscal tip_doc_fel loc com_int magazie_sursa
{
  line ZEL-2026-0001 05.01.2026 "Ştefan şi Fiii SRL" "Depozit Braşov" "$own_office" \
    "Banca Transilvania" RO98BTRL01301202A4567801 "$own_bank" "$own_iban_ron" \
    RON 1 04.02.2026 V N 05.01.2026 "" RO1234567 FACTURA "Braşov" CMD-1001 M01
  line ZEL-2026-0002 05/01/2026 "Construcţii Mureşene SA" "Şantier Târgu Mureş" "$own_office" \
    "BRD Groupe Societe Generale" RO04BRDE450SV12345678900 "$own_bank" "$own_iban_eur" \
    EUR 4,9771 04.03.2026 V N 06.01.2026 "" RO14399820 FACTURA "Târgu Mureş" CMD-1002 M01
  line ZEL-2026-0003 12.01.2026 "Pâinea Timişoarei SRL" "Brutăria Fabric" "$own_office" \
    "ING Bank" RO21INGB0000999901234567 "$own_bank" "$own_iban_ron" \
    RON 1 11.02.2026 V N 12.01.2026 "" RO8765432 FACTURA "Timişoara" CMD-1003 M01
  line ZEL-2026-0004 19.01.2026 "Ţesătoria Arieş SRL" "Sediu Câmpia Turzii" "$own_office" \
    "CEC Bank" RO56CECEB00030RON1234567 "$own_bank" "$own_iban_ron" \
    RON 1 18.02.2026 V N 19.01.2026 "" RO3456789 FACTURA "Câmpia Turzii" CMD-1004 M01
  line ZEL-2026-0005 26.01.2026 "Librăria Învăţăceilor SRL" "Librăria Copou" "$own_office" \
    "Raiffeisen Bank" RO54RZBR0000060012345678 "$own_bank" "$own_iban_eur" \
    EUR 4,9771 25.03.2026 V N 27.01.2026 "" RO23456781 FACTURA "Iaşi" CMD-1005 M01
} | to_cp1250 "$here/facturi.txt"

# nr_doc data_doc scv articol pret cant um proc_tva conts_chelt conta_chelt
# conts_venit conta_venit da_nu_discount
{
  line ZEL-2026-0001 05.01.2026 1 "Hârtie copiator A4" 24,90 10 top 19 6022 602.2 7070 707.0 False
  line ZEL-2026-0001 05.01.2026 2 "Pix cu pastă albastră" 1,75 50 buc 19 6022 602.2 7070 707.0 False
  line ZEL-2026-0001 05.01.2026 3 "Dosar plic cu buton" 0,85 100 buc 19 6022 602.2 7070 707.0 True
  line ZEL-2026-0002 05/01/2026 1 "Ţiglă ceramică" 1,20 500 buc 19 6022 602.2 7070 707.0 False
  line ZEL-2026-0002 05/01/2026 2 "Adeziv gresie şi faianţă" 6,40 25 kg 19 6022 602.2 7070 707.0 True
  line ZEL-2026-0003 12.01.2026 1 "Pâine albă" 3,20 120 buc 9 6022 602.2 7070 707.0 False
  line ZEL-2026-0003 12.01.2026 2 "Făină de grâu" 2,85 250 kg 9 6022 602.2 7070 707.0 False
  line ZEL-2026-0003 12.01.2026 3 "Covrigi cu susan" 0,90 300 buc 9 6022 602.2 7070 707.0 True
  line ZEL-2026-0004 19.01.2026 1 "Pânză de in" 18,50 40,5 m 19 6022 602.2 7070 707.0 False
  line ZEL-2026-0004 19.01.2026 2 "Aţă de bumbac" 4,25 12 buc 19 6022 602.2 7070 707.0 False
  line ZEL-2026-0005 26.01.2026 1 "Caiet studenţesc" 1,10 200 buc 19 6022 602.2 7070 707.0 False
  line ZEL-2026-0005 26.01.2026 2 "Manual de limba română" 6,75 30 buc 9 6022 602.2 7070 707.0 True
} | to_cp1250 "$here/pozitii_facturi.txt"
