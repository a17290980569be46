-- The operator that the demo logs in with.
insert into emitent (emitent, operator_parola, denumire)
values ('DEMO', 'demo1234', 'Operator demonstrativ');
