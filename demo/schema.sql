-- Demo accounting database: the operators, the imported invoices and the
-- server import function that ImportZelW calls. Run once on a fresh database.

create table emitent (
  emitent varchar(20) primary key,
  operator_parola varchar(50) not null,
  denumire varchar(100)
);

-- Invoices taken over from the session's staging table tempzeldoc.
create table zel_doc (
  emitent varchar(20) not null references emitent,
  nr_doc varchar(15) not null,
  data_doc date not null,
  partener varchar(100),
  partener_punct_lucru varchar(30),
  eu_punct_lucru varchar(30),
  banca varchar(100),
  cont_banca varchar(25),
  banca_eu varchar(100),
  cont_banca_eu varchar(25),
  moneda varchar(3),
  curs float8,
  data_scadenta date,
  stare_factura varchar(1),
  tip_taxa varchar(1),
  data_listare date,
  data_anulare date,
  cod_fiscal varchar(15),
  tip_doc_fel varchar(15),
  loc varchar(25),
  com_int varchar(12),
  magazie_sursa varchar(5),
  importat_la timestamptz default now(),
  primary key (emitent, data_doc, nr_doc)
);

-- Invoice lines taken over from the session's staging table tempzeldoc_poz.
-- Like the staging tables, a line is not tied to an invoice by a foreign key.
create table zel_doc_poz (
  emitent varchar(20) not null references emitent,
  nr_doc varchar(15) not null,
  data_doc date not null,
  scv int4 not null,
  articol varchar(80),
  pret float8,
  cant float8,
  um varchar(4),
  proc_tva float8,
  conts_chelt varchar(7),
  conta_chelt varchar(25),
  conts_venit varchar(7),
  conta_venit varchar(25),
  da_nu_discount boolean,
  primary key (emitent, data_doc, nr_doc, scv)
);

-- Moves the calling session's staged invoices and lines into zel_doc and
-- zel_doc_poz for one operator; returns the number of invoices.
-- Every name is schema-qualified and the search path is pinned, so the
-- function behaves the same whatever search_path the caller has; the staging
-- tables are read from the session's own temporary schema only.
-- The notices are kept to characters that Windows-1250 clients can show.
create function o_import_zel(p_emitent text) returns integer
language plpgsql
set search_path = pg_catalog, pg_temp
as $$
declare
  n_doc integer;
  n_poz integer;
begin
  if not exists (select 1 from public.emitent e where e.emitent = p_emitent) then
    raise exception 'Emitent necunoscut: %', p_emitent;
  end if;

  insert into public.zel_doc (
    emitent, nr_doc, data_doc, partener, partener_punct_lucru, eu_punct_lucru,
    banca, cont_banca, banca_eu, cont_banca_eu, moneda, curs, data_scadenta,
    stare_factura, tip_taxa, data_listare, data_anulare, cod_fiscal,
    tip_doc_fel, loc, com_int, magazie_sursa)
  select
    p_emitent, t.nr_doc, t.data_doc, t.partener, t.partener_punct_lucru, t.eu_punct_lucru,
    t.banca, t.cont_banca, t.banca_eu, t.cont_banca_eu, t.moneda, t.curs, t.data_scadenta,
    t.stare_factura, t.tip_taxa, t.data_listare, t.data_anulare, t.cod_fiscal,
    t.tip_doc_fel, t.loc, t.com_int, t.magazie_sursa
  from pg_temp.tempzeldoc t;
  get diagnostics n_doc = row_count;
  raise notice 'Facturi importate: %', n_doc;

  insert into public.zel_doc_poz (
    emitent, nr_doc, data_doc, scv, articol, pret, cant, um, proc_tva,
    conts_chelt, conta_chelt, conts_venit, conta_venit, da_nu_discount)
  select
    p_emitent, p.nr_doc, p.data_doc, p.scv, p.articol, p.pret, p.cant, p.um, p.proc_tva,
    p.conts_chelt, p.conta_chelt, p.conts_venit, p.conta_venit, p.da_nu_discount
  from pg_temp.tempzeldoc_poz p;
  get diagnostics n_poz = row_count;
  raise notice 'Poziţii importate: %', n_poz;

  raise notice 'Import terminat pentru emitentul %', p_emitent;
  return n_doc;
end;
$$;
